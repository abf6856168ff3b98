/*
 * Keeps an INI file as a list of raw lines without their line ends and parses a line each time it
 * is looked at, so there is no second model to keep in step. Reads and writes share one path:
 * findSection gives a header index, findKey searches from there to endOfSection, and the first
 * match wins. Writing touches only the lines in memory; nothing reaches the disk until save. Line
 * indexes go stale once a line is inserted.
 */
#include "ini_file.h"

#include <QFile>
#include <QSaveFile>
#include <limits>

namespace halvorin {
namespace {

bool SameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Anything after the closing bracket is ignored, and a header without one runs to the end of the
// line: "[Form] x" and "[Form" both name Form.
std::optional<QString> SectionName(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('[')) return std::nullopt;
    qsizetype close = trimmed.indexOf(']');
    if (close < 0) close = trimmed.size();
    return QString::fromUtf8(trimmed.mid(1, close - 1)).trimmed();
}

struct KeyLine {
    QString key;
    QString value;
};

std::optional<KeyLine> ParseKeyLine(const QByteArray& line) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith(';') || trimmed.startsWith('[')) return std::nullopt;
    const qsizetype equals = trimmed.indexOf('=');
    // The first equals sign splits the line, so a value may hold more of them: "a=b=c" gives key
    // a, value b=c. A line that starts with one has no key and is no match.
    if (equals <= 0) return std::nullopt;
    return KeyLine{QString::fromUtf8(trimmed.left(equals)).trimmed(),
                   QString::fromUtf8(trimmed.mid(equals + 1)).trimmed()};
}

QByteArray KeyValueLine(const QString& key, const QString& value) {
    QString safe = value;
    if (safe.contains(QLatin1Char('\n')) || safe.contains(QLatin1Char('\r'))) safe.clear();
    return key.toUtf8() + '=' + safe.toUtf8();
}

int HexDigit(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    const QChar lower = c.toLower();
    if (lower >= QLatin1Char('a') && lower <= QLatin1Char('f')) return lower.unicode() - 'a' + 10;
    return -1;
}

} // namespace

IniFile IniFile::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return fromText(file.readAll());
}

IniFile IniFile::fromText(const QByteArray& text) {
    IniFile ini;
    if (text.isEmpty()) return ini;
    QList<QByteArray> lines = text.split('\n');
    // Splitting "a\n" gives "a" and an empty piece; keeping that piece would add a blank line at
    // each save.
    if (text.endsWith('\n')) lines.removeLast();
    // The first line alone decides the ending that text() puts after every line.
    if (!lines.isEmpty() && lines.first().endsWith('\r')) ini.lineEnd_ = "\r\n";
    ini.lines_.reserve(static_cast<std::size_t>(lines.size()));
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

std::optional<std::size_t> IniFile::findSection(const QString& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::optional<QString> name = SectionName(lines_[i]);
        if (name && SameName(*name, section)) return i;
    }
    return std::nullopt;
}

// One past the section's last line: the next header's index, or the line count for the last
// section.
std::size_t IniFile::endOfSection(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && !SectionName(lines_[i])) ++i;
    return i;
}

std::optional<std::size_t> IniFile::findKey(std::size_t header, const QString& key) const {
    const std::size_t end = endOfSection(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const std::optional<KeyLine> line = ParseKeyLine(lines_[i]);
        if (line && SameName(line->key, key)) return i;
    }
    return std::nullopt;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const std::optional<std::size_t> header = findSection(section);
    if (!header) return std::nullopt;
    const std::optional<std::size_t> index = findKey(*header, key);
    if (!index) return std::nullopt;
    // findKey returns only lines that ParseKeyLine accepts, so the result can be dereferenced
    // without a check.
    return ParseKeyLine(lines_[*index])->value;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const {
    const std::optional<QString> text = value(section, key);
    if (!text) return fallback;
    return ParseIniInteger(*text).value_or(fallback);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const std::optional<std::size_t> header = findSection(section);
    if (!header) {
        lines_.push_back('[' + section.toUtf8() + ']');
        lines_.push_back(KeyValueLine(key, value));
        return;
    }
    if (const std::optional<std::size_t> index = findKey(*header, key)) {
        // Keep the key as the file spells it.
        lines_[*index] = KeyValueLine(ParseKeyLine(lines_[*index])->key, value);
        return;
    }
    // After the section's last non-blank line, so a blank line between sections stays.
    std::size_t insert = endOfSection(*header);
    while (insert > *header + 1 && lines_[insert - 1].trimmed().isEmpty()) --insert;
    // With the header at 0, a key at 1, a blank at 2 and the next header at 3, insert goes from 3
    // to 2 and the blank line ends up at 3.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), KeyValueLine(key, value));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

QByteArray IniFile::text() const {
    QByteArray out;
    for (const QByteArray& line : lines_) out += line + lineEnd_;
    return out;
}

bool IniFile::save(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = text();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<int> ParseIniInteger(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && (text[i] == QLatin1Char('$') || text[i].toLower() == QLatin1Char('x'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
               text[i + 1].toLower() == QLatin1Char('x')) {
        base = 16;
        i += 2;
    }
    // No digits follow the blanks, sign or prefix, as in "", "-" or "$".
    if (i == n) return std::nullopt;
    // Hexadecimal numbers may use all 32 bits (0xFFFFFFFF is -1); decimal ones must fit.
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : qint64{std::numeric_limits<int>::max()} + 1;
    qint64 number = 0;
    for (; i < n; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0 || digit >= base) return std::nullopt;
        // The limit is checked after each digit, so number stays far below the end of the qint64
        // range however long the text is.
        number = number * base + digit;
        if (number > limit) return std::nullopt;
    }
    if (base == 16) {
        // The 32 bits are read as signed first, then negated in 64 bits, where even -2147483648
        // has a positive counterpart: "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
        const qint64 value = static_cast<qint32>(static_cast<quint32>(number));
        return static_cast<qint32>(static_cast<quint32>(negative ? -value : value));
    }
    if (negative) return static_cast<int>(-number);
    // 2147483648 passes the decimal limit for the sake of -2147483648, which fits an int; without
    // the minus it is refused here.
    if (number > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(number);
}

} // namespace halvorin

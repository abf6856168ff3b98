#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace halvorin {

// An INI text file held in memory: "[Section]" lines and "key=value" lines. Section and key
// names match without regard to case (QSettings matches them case-sensitively on Linux and
// rewrites the whole file in its own layout, so it cannot share a file with other programs).
// Lines the program does not change are written back byte for byte, comments and unknown
// sections included. Text is UTF-8.
class IniFile {
  public:
    IniFile() = default;

    // A file that does not exist, or cannot be read, reads as empty.
    static IniFile load(const QString& path);
    static IniFile fromText(const QByteArray& text);

    // The value of the first matching key in the first matching section, trimmed.
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& fallback) const;
    // A value that is not an integer counts as missing.
    int readInteger(const QString& section, const QString& key, int fallback) const;

    // Replaces the key's value, or adds the key at the end of its section, or the section at
    // the end of the file. A value with a line break would split the line and plant keys of
    // its own, so it is written empty.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);

    QByteArray text() const;
    // Writes the whole file through a temporary file renamed into place, so a crash or a full
    // disk never leaves half a settings file. False when it could not be written.
    bool save(const QString& path) const;

  private:
    // Index of the section's header line, or nothing.
    std::optional<std::size_t> findSection(const QString& section) const;
    // Index of the key's line within the section starting at header, or nothing.
    std::optional<std::size_t> findKey(std::size_t header, const QString& key) const;
    std::size_t endOfSection(std::size_t header) const;

    std::vector<QByteArray> lines_;
    QByteArray lineEnd_ = "\n";
};

// The integer conversion the settings use: leading blanks, an optional sign, then decimal
// digits or a hexadecimal number introduced by "$", "x" or "0x"; nothing may follow.
std::optional<int> ParseIniInteger(const QString& text);

} // namespace halvorin

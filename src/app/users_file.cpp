#include "users_file.h"

#include "command.h"

#include <QDir>
#include <QFileInfo>

namespace halvorin {
namespace {

// A decompression command's input extension, from its masks ("c*.imq" gives "imq").
QString InputSuffix(const Command& pass) {
    for (const std::string& mask : pass.masks) {
        const auto dot = mask.rfind('.');
        if (dot != std::string::npos && mask.find_first_of("*?", dot) == std::string::npos)
            return QString::fromStdString(mask.substr(dot + 1));
    }
    return {};
}

// The sibling with the base name and this suffix in any case, exact case first.
QString Sibling(const QFileInfo& file, const QString& suffix) {
    const QString exact = file.path() + u'/' + file.completeBaseName() + u'.' + suffix;
    if (QFileInfo::exists(exact)) return exact;
    for (const QString& name : QDir(file.path()).entryList(QDir::Files))
        if (name.compare(file.completeBaseName() + u'.' + suffix, Qt::CaseInsensitive) == 0)
            return file.path() + u'/' + name;
    return {};
}

} // namespace

QString UsersOwnFile(const QString& path) {
    const QFileInfo file(path);
    for (const Command& pass : Commands()) {
        if (!pass.decompress || pass.decompressesTo.empty()) continue;
        const QString made = QString::fromStdString(pass.decompressesTo).mid(1);
        if (file.suffix().compare(made, Qt::CaseInsensitive) != 0) continue;
        const QString suffix = InputSuffix(pass);
        if (suffix.isEmpty()) continue;
        if (const QString own = Sibling(file, suffix); !own.isEmpty()) return own;
    }
    return path;
}

} // namespace halvorin

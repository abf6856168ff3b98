#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace halvorin {

// File names are bytes on Linux; Qt's local encoding round-trips them.
inline std::filesystem::path ToPath(const QString& text) {
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

inline QString ToQString(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace halvorin

#include "form_placement.h"

#include "ini_file.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace halvorin {
namespace {

const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");

} // namespace

Placement ClampPlacement(Placement p, QSize screen) {
    // The order of the two clamps differs between width and height as it always has; it only
    // matters on screens smaller than 64 pixels.
    p.width = std::max(std::min(p.width, screen.width() - 32), 32);
    p.height = std::min(std::max(p.height, 32), screen.height() - 32);
    p.left = std::min(std::max(p.left, 0), screen.width() - 32);
    p.top = std::min(std::max(p.top, 0), screen.height() - 32);
    return p;
}

Placement ReadPlacement(const IniFile& ini, const QString& section, const Placement& current) {
    return {ini.readInteger(section, kWidth, current.width),
            ini.readInteger(section, kHeight, current.height),
            ini.readInteger(section, kLeft, current.left),
            ini.readInteger(section, kTop, current.top)};
}

void WritePlacement(IniFile& ini, const QString& section, const Placement& placement) {
    ini.writeInteger(section, kWidth, placement.width);
    ini.writeInteger(section, kHeight, placement.height);
    ini.writeInteger(section, kLeft, placement.left);
    ini.writeInteger(section, kTop, placement.top);
}

Placement PlacementOf(const QWidget& window) {
    // A maximised window keeps the size it had before, as the user expects on the next start.
    if (window.isMaximized() || window.isFullScreen()) {
        const QRect normal = window.normalGeometry();
        return {normal.width(), normal.height(), normal.left(), normal.top()};
    }
    return {window.width(), window.height(), window.x(), window.y()};
}

QSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1920, 1080);
}

void LoadFormPlacement(QWidget& window, const QString& file, QSize screen) {
    const Placement stored =
        ReadPlacement(IniFile::load(file), window.objectName(), PlacementOf(window));
    const Placement placement = ClampPlacement(stored, screen);
    window.resize(placement.width, placement.height);
    window.move(placement.left, placement.top);
}

bool SaveFormPlacement(const QWidget& window, const QString& file) {
    IniFile ini = IniFile::load(file);
    WritePlacement(ini, window.objectName(), PlacementOf(window));
    return ini.save(file);
}

} // namespace halvorin

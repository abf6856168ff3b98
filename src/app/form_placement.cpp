/*
 * Turns a window's size and position into four integers and back, and keeps them within a screen
 * area. The settings section is found by the window's object name, so that name must be set before
 * loading or saving. The clamp runs twice in a window's life: on loading, with the estimated
 * frame, and through FitFrameOnto after showing, with the measured one.
 */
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

Placement ClampPlacement(Placement p, const QRect& area, const QMargins& frame) {
    const int frameWidth = frame.left() + frame.right();
    const int frameHeight = frame.top() + frame.bottom();
    // The sizes are settled first because the edges below are computed from them. With the default
    // 8-pixel side borders, a window 862 wide at left 1500 on an area from 0 to 1920 takes 878
    // pixels, so left becomes 1920 - 878 = 1042.
    p.width = std::max(std::min(p.width, area.width() - frameWidth), 32);
    p.height = std::max(std::min(p.height, area.height() - frameHeight), 32);
    // Right and bottom edge first, so that on an area too small even for 32 pixels the top
    // left corner (title bar, menu) is what stays visible.
    p.left = std::max(std::min(p.left, area.x() + area.width() - (p.width + frameWidth)), area.x());
    p.top =
        std::max(std::min(p.top, area.y() + area.height() - (p.height + frameHeight)), area.y());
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
    // width() and height() leave the frame out while x() and y() include it, the same pairing that
    // resize() and move() take back.
    return {window.width(), window.height(), window.x(), window.y()};
}

QRect AvailableScreenArea(QPoint near) {
    const QScreen* screen = QGuiApplication::screenAt(near);
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Without any screen a fixed area stands in, so callers still have a size to clamp against.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

void LoadFormPlacement(QWidget& window, const QString& file, std::optional<QRect> area) {
    const Placement stored =
        ReadPlacement(IniFile::load(file), window.objectName(), PlacementOf(window));
    // The screen under the title bar's left end, where the user left the window.
    const QRect target = area.value_or(AvailableScreenArea({stored.left + 16, stored.top + 16}));
    const Placement placement = ClampPlacement(stored, target);
    window.resize(placement.width, placement.height);
    window.move(placement.left, placement.top);
}

void FitFrameOnto(QWidget& window, const QRect& area) {
    if (window.isMaximized() || window.isFullScreen()) return;
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    // right() and bottom() of both rectangles lie one pixel short of the true edge, so the
    // differences still give the exact border widths.
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const Placement now = PlacementOf(window);
    const Placement fitted = ClampPlacement(now, area, margins);
    if (fitted == now) return;
    window.resize(fitted.width, fitted.height);
    window.move(fitted.left, fitted.top);
}

bool SaveFormPlacement(const QWidget& window, const QString& file) {
    // Read again just before writing, so values other code stored since the window opened are
    // carried over.
    IniFile ini = IniFile::load(file);
    WritePlacement(ini, window.objectName(), PlacementOf(window));
    return ini.save(file);
}

} // namespace halvorin

#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace halvorin {

class IniFile;

// A window's size and the screen position of its top left corner, as the settings file keeps
// them in the section named after the window ("Width", "Height", "Left", "Top"). The size is
// the client size: Qt learns a window's frame only after the window manager has mapped it,
// so an outer size saved on closing and restored before showing would grow the window by its
// frame at every start.
struct Placement {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;

    friend bool operator==(const Placement&, const Placement&) = default;
};

// What the window manager's title bar and borders add around the client area, as far as it
// can be known before the window is shown (Qt learns the real frame only after mapping).
inline constexpr QMargins kFrameAllowance(8, 40, 8, 8);

// Keeps the whole window, frame included, on the screen's available area (without panels
// and docks): the size shrinks to fit (never below 32 pixels), then the position moves it
// inside. A placement that fits stays as it is.
Placement ClampPlacement(Placement placement, const QRect& area,
                         const QMargins& frame = kFrameAllowance);

// The placement stored in the window's section; missing or non-integer values keep current's.
Placement ReadPlacement(const IniFile& ini, const QString& section, const Placement& current);
void WritePlacement(IniFile& ini, const QString& section, const Placement& placement);

Placement PlacementOf(const QWidget& window);
// The available area of the screen that holds the point, else of the primary screen.
QRect AvailableScreenArea(QPoint near);

// Restores the window's placement from the settings file (the window's current placement
// where the file says nothing), kept on the given area; without one, on the available area
// of the screen the stored position lies on.
void LoadFormPlacement(QWidget& window, const QString& file,
                       std::optional<QRect> area = std::nullopt);

// Once the window is shown and its real frame known: moves and shrinks it as little as needed
// to bring the whole frame onto the area.
void FitFrameOnto(QWidget& window, const QRect& area);
// Writes the placement into the window's section, every other section and key staying.
// False when the file could not be written.
bool SaveFormPlacement(const QWidget& window, const QString& file);

} // namespace halvorin

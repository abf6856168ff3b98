#pragma once

#include <QSize>
#include <QString>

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

// Keeps a stored placement on the screen: at least 32 pixels of size, and at least 32 pixels
// of the window between its top left corner and the screen's right and bottom edges.
Placement ClampPlacement(Placement placement, QSize screen);

// The placement stored in the window's section; missing or non-integer values keep current's.
Placement ReadPlacement(const IniFile& ini, const QString& section, const Placement& current);
void WritePlacement(IniFile& ini, const QString& section, const Placement& placement);

Placement PlacementOf(const QWidget& window);
QSize PrimaryScreenSize();

// Restores the window's placement from the settings file, against the given screen.
void LoadFormPlacement(QWidget& window, const QString& file, QSize screen = PrimaryScreenSize());
// Writes the placement into the window's section, every other section and key staying.
// False when the file could not be written.
bool SaveFormPlacement(const QWidget& window, const QString& file);

} // namespace halvorin

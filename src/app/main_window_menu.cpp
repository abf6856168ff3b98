// The menu bar: the window's own items from the menu table, the conversion items from the
// command table, and which of them can be chosen now.
#include "main_menu.h"
#include "main_window.h"
#include "results_panel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace halvorin {

QAction* TVoyagermain::item(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}

void TVoyagermain::buildMenu() {
    for (const MenuEntry& menuEntry : MainMenuTable()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(menuEntry.caption));
        menu->setObjectName(QLatin1String(menuEntry.name));
        menu->setToolTipsVisible(true);
        const std::vector<const Command*> products = ProductsOf(menuEntry);
        for (const Command* command : products) addProductItem(menu, *command);
        if (!products.empty() && !menuEntry.items.empty()) menu->addSeparator();
        for (const MenuItemEntry& itemEntry : menuEntry.items) addItem(menu, itemEntry);
    }
    item("png16bit")
        ->setToolTip(
            QStringLiteral("Die Bilder der Produkte mit mehr als 8 Bit halten ihre Messwerte "
                           "unverändert. Gewöhnliche Bildbetrachter zeigen sie deshalb flau grau; "
                           "dieses Fenster streckt sie zur Anzeige."));
    // toggled, not triggered: the stored setting checks the item without a click.
    connect(item("rohdatenloeschen"), &QAction::toggled, this, [this] { updateStatus(); });
}

// An item of the window's own runs the slot of its handler's name.
void TVoyagermain::addItem(QMenu* menu, const MenuItemEntry& entry) {
    QAction* action = menu->addAction(QString::fromUtf8(entry.caption));
    action->setObjectName(QLatin1String(entry.name));
    action->setProperty("handler", QLatin1String(entry.handler));
    if (*entry.shortcut) action->setShortcut(QKeySequence(QLatin1String(entry.shortcut)));
    action->setCheckable(entry.checkable);
    action->setChecked(entry.checked);
    const QByteArray name(entry.handler);
    connect(action, &QAction::triggered, this,
            [this, name] { QMetaObject::invokeMethod(this, name.constData()); });
}

// A conversion item is named by its command's id and runs it: a decompression command as
// the first pass, which leaves the decompression to a script.
void TVoyagermain::addProductItem(QMenu* menu, const Command& command) {
    QAction* action = menu->addAction(QString::fromStdString(command.caption));
    action->setObjectName(QString::fromStdString(command.id));
    action->setProperty("command", QString::fromStdString(command.id));
    if (command.decompress)
        connect(action, &QAction::triggered, this, [this, &command] { runDecompression(command); });
    else
        connect(action, &QAction::triggered, this, [this, &command] { runConversion(command); });
    runItems_.push_back(action);
}

// Items are enabled only where they have something to act on.
void TVoyagermain::updateItems() {
    for (QAction* action : runItems_) action->setEnabled(!running_);
    item("Konvertierenabbrchen1")->setEnabled(running_);
    item("Fehlerliste1")->setEnabled(!failures_.empty());
    const bool picture = !results_->picture().isNull();
    item("BildindieZiwschenablagekopieren1")->setEnabled(picture);
    for (const char* zoom : {"Vergroessern1", "Verkleinern1", "Originalgroesse1"})
        item(zoom)->setEnabled(picture);
}

} // namespace halvorin

/*
 * Describes the menu bar as data and picks the conversion commands that belong to a menu. A menu's
 * contents come from two sources: ProductsOf filters the command table by the menu's target, and
 * the menu's own items follow. The window looks items up by their design names and has slots
 * spelled like the handlers, so a name changed here must change there too.
 */
#include "main_menu.h"

namespace halvorin {

const std::vector<MenuEntry>& MainMenuTable() {
    // Built on the first call and kept until the program ends, so references into it stay valid. A
    // target gives a menu its products, nullopt gives it none; the empty lists belong to menus
    // made of products alone. The last two flags are checkable and checked: pngfile starts
    // checked, and that mark is among the current options the window hands to ReadStoredOptions.
    static const std::vector<MenuEntry> table = {
        {"Datei1",
         "&Datei",
         Target::Any,
         {
             {"Konvertierenabbrchen1", "Konvertieren &abbrechen", "Ctrl+Q",
              "Konvertierenabbrchen1Click"},
             {"Pause1", "&Pause", "Ctrl+P", "Pause1Click", true},
             {"Beenden1", "&Beenden", "Alt+F4", "Beenden1Click"},
             {"BildindieZiwschenablagekopieren1", "Bild in die Zwischenablage &kopieren", "",
              "BildindieZiwschenablagekopieren1Click"},
             {"Fehlerliste1", "&Fehlerliste anzeigen", "", "Fehlerliste1Click"},
         }},
        {"KleineKrper1", "&Kleine Körper", Target::SmallBodies, {}},
        {"Venus1", "&Venus /Merkur", Target::VenusMercury, {}},
        {"Viking1", "&Mars", Target::Mars, {}},
        {"uerePlaneten1", "&Äußere Planeten", Target::OuterPlanets, {}},
        {"Ansicht1",
         "A&nsicht",
         std::nullopt,
         {
             {"Einpassen1", "Ins Fenster &einpassen", "Ctrl+0", "EinpassenClick", true, true},
             {"Vergroessern1", "Ver&größern", "Ctrl++", "VergroessernClick"},
             {"Verkleinern1", "Ver&kleinern", "Ctrl+-", "VerkleinernClick"},
             {"Originalgroesse1", "&Originalgröße", "Ctrl+1", "OriginalgroesseClick"},
             {"BilderdesLaufs1", "Bilder des &Laufs zeigen", "", "BilderdesLaufsClick"},
             {"BildereinesOrdners1", "Bilder eines O&rdners zeigen...", "",
              "BildereinesOrdnersClick"},
         }},
        {"Einstellungen1",
         "&Einstellungen",
         std::nullopt,
         {
             {"rohdatenloeschen", "&Rohdaten nach Konvertieren löschen", "", "giffileClick", true},
             {"pngfile", "&PNG Dateien erzeugen", "", "giffileClick", true, true},
             {"jpgfile", "&JPG Dateien erzeugen", "", "giffileClick", true},
             {"giffile", "&GIF Dateien erzeugen", "", "giffileClick", true},
             {"Helligkeitstrecken", "&Helligkeit strecken", "", "giffileClick", true},
             {"Perzentilstrecken", "Strecken nach Per&zentilen (0,5 % bis 99,5 %)", "",
              "giffileClick", true},
             {"png16bit", "&16-Bit-PNG", "", "giffileClick", true},
             {"Ausgabeordner1", "&Ausgabeordner...", "", "Ausgabeordner1Click", true},
         }},
        {"Hilfe1",
         "&Hilfe",
         std::nullopt,
         {
             {"Info1", "&Info", "", "Info1Click"},
             {"WebDoku1", "&Web Doku", "", "WebDoku1Click"},
             {"AufneueVersionprfen1", "Auf neue &Version prüfen", "", "AufneueVersionprfen1Click"},
         }},
    };
    return table;
}

std::vector<const Command*> ProductsOf(const MenuEntry& menu) {
    std::vector<const Command*> products;
    // Any is compared like the other targets, not as a wildcard: Datei1 gets the commands whose
    // own target is Any.
    if (!menu.products) return products;
    for (const Command& command : Commands())
        if (command.target == *menu.products) products.push_back(&command);
    return products;
}

} // namespace halvorin

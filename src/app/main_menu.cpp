#include "main_menu.h"

namespace halvorin {

const std::vector<MenuEntry>& MainMenuTable() {
    static const std::vector<MenuEntry> table = {
        {"Datei1",
         "&Datei",
         {
             {"Alleserkennen1", "Alles erkennen", "", "AlleserkennenClick"},
             {"Konvertierenabbrchen1", "Konvertieren &abbrechen", "Ctrl+Q",
              "Konvertierenabbrchen1Click"},
             {"Pause1", "&Pause", "Ctrl+P", "Pause1Click", true},
             {"Beenden1", "&Beenden", "Alt+F4", "Beenden1Click"},
             {"BildindieZiwschenablagekopieren1", "Bild in die Ziwschenablage kopieren", "",
              "BildindieZiwschenablagekopieren1Click"},
             {"Fehlerliste1", "&Fehlerliste anzeigen", "", "Fehlerliste1Click"},
         }},
        {"KleineKrper1", "Kleine Körper", {{"Giotto1", "Giotto", "", "Giotto1Click"}}},
        {"Venus1",
         "&Venus /Merkur",
         {
             {"Mariner101", "Mariner 10", "", "Mariner101Click"},
             {"KonvertierenMagellan1", "Mage&llan", "", "KonvertierenMagellan1Click"},
             {"Messenger1", "Messenger", "", "Messengerclick"},
         }},
        {"Viking1",
         "&Mars",
         {
             {"BatchProcess", "&Batch Viking  Orbiter Pass 1", "", "BatchProcessClick"},
             {"KonvertierenMariner9", "&Mariner 9 Rohdaten", "", "KonvertierenMariner9Click"},
             {"Mariner9PDSDaten1", "Mariner 9 PDS Daten", "", "Mariner9PDSDaten1Click"},
             {"KonvertierenViking1", "&DTM Viking", "", "KonvertierenViking1Click"},
             {"KonvertierenVikingRAW1", "Viking &Orbiter 2 Pass", "",
              "KonvertierenVikingRAW1Click"},
             {"KonvertierenVikingLanderRAW1", "Viking &Lander RAW", "",
              "KonvertierenVikingLanderRAW1Click"},
             {"VikingLanderFarbfotos", "Viking Lander Farbfotos", "", "VikingLanderFarbfotosClick"},
             {"KonvertierenPathfinder1", "Pathfinder &Raw", "", "KonvertierenPathfinder1Click"},
             {"MGSRAW1", "MGS RAW", "", "MGSRAW1Click"},
         }},
        {"uerePlaneten1",
         "&Äußere Planeten",
         {
             {"BatchProcessVikingVoyager1", "&Batch Voyager Pass 1", "", "BatchProcessClick"},
             {"Konvertieren1", "&Voyager Pass 2", "", "Konvertieren1Click"},
             {"Galileo", "&Galileo", "", "GalileoClick"},
             {"KonverierenCassiniRAW1", "&Cassini RAW", "", "KonverierenCassiniRAW1Click"},
             {"Voyagerkorrigiert1", "Voyager korrigiert", "", "Voyagerkorrigiert1Click"},
         }},
        {"Einstellungen1",
         "&Einstellungen",
         {
             {"rohdatenloeschen", "&Rohdaten nach Konvertieren löschen", "", "giffileClick", true},
             {"pngfile", "&PNG Dateien erzeugen", "", "giffileClick", true, true},
             {"jpgfile", "&JPG Dateien erzeugen", "", "giffileClick", true},
             {"giffile", "&GIF Dateien erzeugen", "", "giffileClick", true},
             {"Helligkeitstrecken", "&Helligkeit strecken", "", "giffileClick", true},
             {"Perzentilstrecken", "Strecken nach Per&zentilen (0,5 % bis 99,5 %)", "",
              "giffileClick", true},
             {"png16bit", "16-Bit-PNG", "", "giffileClick", true},
         }},
        {"Hilfe1",
         "&Hilfe",
         {
             {"Info1", "&Info", "", "Info1Click"},
             {"WebDoku1", "&Web Doku", "", "WebDoku1Click"},
             {"AufneueVersionprfen1", "Auf neue &Version prüfen", "", "AufneueVersionprfen1Click"},
         }},
    };
    return table;
}

} // namespace halvorin

/*
 * Registers the script-visible properties of TScriptApplication in a PropertyTable: eight text
 * fields are read and written as strings and two flags as numbers. The fields are listed once, in
 * static tables of member pointers, and loops add one reader and one writer for each entry. Only
 * UNIQUENUMBER gets a checking writer, which refuses text containing "-" and leaves the field
 * unchanged.
 */
#include "launcher/script_application.h"

#include "launcher/properties.h"

namespace launcher {

void RegisterApplicationProperties(PropertyTable& table)
{
    using App = TScriptApplication;
    using Kind = TScriptValue::Kind;
    struct TextField {
        const char* name;
        std::string App::*field;
    };
    static const TextField texts[] = {
        {"DESCRIPTION", &App::Description},
        {"FILETORUN", &App::FileToRun},
        {"FILETORUNPARAMETERS", &App::FileToRunParameters},
        {"DIRECTFROMCDFILENAME", &App::DirectFromCDFileName},
        {"DIRECTFROMCDPARAMETERS", &App::DirectFromCDParameters},
        {"INSTALLERFILENAME", &App::InstallerFileName},
        {"UNIQUEFILENAME", &App::UniqueFileName},
        {"UNIQUENUMBER", &App::UniqueNumber},
    };
    struct FlagField {
        const char* name;
        bool App::*field;
    };
    static const FlagField flags[] = {
        {"DIRECTFROMCD", &App::DirectFromCD},
        {"CLOSELAUNCHERAFTERRUNNING", &App::CloseLauncherAfterRunning},
    };

    for (const TextField& f : texts) {
        // Each lambda captures its own copy of the member pointer, so one lambda body serves every
        // field in the table.
        auto field = f.field;
        table.AddReader<App>(f.name, [field](App& a) { return TScriptValue::String(a.*field); });
    }
    for (const FlagField& f : flags) {
        auto field = f.field;
        // Flags read as 1 or 0, and the flag writer below takes any nonzero number as true, so
        // writing 5 reads back as 1.
        table.AddReader<App>(f.name, [field](App& a) { return TScriptValue::Number(a.*field ? 1 : 0); });
    }

    for (const TextField& f : texts) {
        auto field = f.field;
        if (field == &App::UniqueNumber) {
            // The number is joined to the CD's number with "-" in the INI key of the installation.
            table.AddWriter<App>(f.name, Kind::String, [field](App& a, const PropertyWrite& w) {
                if (w.value.text.find('-') != std::string::npos) {
                    w.Fail("An application's unique number may not contain the \"-\" character. - line ");
                    // Returning false after Fail leaves the stored number as it was.
                    return false;
                }
                a.*field = w.value.text;
                return true;
            });
        } else {
            table.AddWriter<App>(f.name, Kind::String, [field](App& a, const PropertyWrite& w) {
                a.*field = w.value.text;
                return true;
            });
        }
    }
    for (const FlagField& f : flags) {
        auto field = f.field;
        table.AddWriter<App>(f.name, Kind::Number, [field](App& a, const PropertyWrite& w) {
            a.*field = w.value.number != 0;
            return true;
        });
    }
}

} // namespace launcher

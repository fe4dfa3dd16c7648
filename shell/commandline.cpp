/*
 * Turns the argument list into a CCommandLine in one pass from left to right. Options with a value
 * accept both "--name value" and "--name=value". The first fault ends the pass with an error text
 * and no result; when an option is repeated, the last one wins.
 */
#include "shell/commandline.h"

#include "base/numtext.h"

const char* CCommandLine::Usage()
{
    return "usage: tervion [--settings FILE] [--data-dir DIR] [--scale N] [--fullscreen] [--demo]\n"
           "  --settings FILE  keep the settings in FILE instead of ~/.config/Tervion/Tervion.ini\n"
           "  --data-dir DIR   keep waypoints, maps and logs in DIR instead of ~/Documents/Tervion\n"
           "  --scale N        enlarge the whole window N times (1 to 8) for desktop screens\n"
           "  --fullscreen     fill the screen; the pages are drawn at the largest scale that fits\n"
           "  --demo           replay the bundled demo trip, with settings and data of its own\n";
}

std::optional<CCommandLine> CCommandLine::Parse(const QStringList& args, QString& error)
{
    CCommandLine line;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        QString value;
        bool hasInlineValue = false;
        // Split at the first '=' only, so "--data-dir=/a=b" gives "--data-dir" and "/a=b". The
        // value is cut out before arg is shortened.
        if (arg.startsWith("--") && arg.contains('=')) {
            value = arg.mid(arg.indexOf('=') + 1);
            arg = arg.left(arg.indexOf('='));
            hasInlineValue = true;
        }
        auto takeValue = [&](QString& out) {
            if (hasInlineValue) {
                out = value;
            } else if (i + 1 < args.size()) {
                // Advances the loop's own index, so the value is not read again as an option.
                out = args[++i];
            } else {
                error = arg + " needs a value";
                return false;
            }
            // "--settings=" fails here, because an empty string in the result means the default
            // store.
            if (out.isEmpty()) {
                error = arg + " needs a value";
                return false;
            }
            return true;
        };
        if (arg == "--settings") {
            if (!takeValue(line.settingsFile)) return std::nullopt;
        } else if (arg == "--data-dir") {
            if (!takeValue(line.dataDir)) return std::nullopt;
        } else if (arg == "--scale") {
            QString text;
            if (!takeValue(text)) return std::nullopt;
            int scale = 0;
            // The number goes into a local first, so line.scale only ever holds 1 to 8; Usage()
            // states the same range.
            if (!tervion::ParseWholeInt(text.toStdString(), scale) || scale < 1 || scale > 8) {
                error = "--scale takes a whole number from 1 to 8";
                return std::nullopt;
            }
            line.scale = scale;
        } else if (arg == "--fullscreen" && !hasInlineValue) {
            // With an inline value, as in "--fullscreen=1", a switch falls through to the
            // unknown-argument error.
            line.fullScreen = true;
        } else if (arg == "--demo" && !hasInlineValue) {
            line.demo = true;
        } else {
            // Quotes args[i] because arg may have lost its "=value" part.
            error = "unknown argument '" + args[i] + "'";
            return std::nullopt;
        }
    }
    return line;
}

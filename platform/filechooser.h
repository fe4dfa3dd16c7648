// How every part of the program asks the user for a file: one interface, so that the choice
// between the standard dialog and the advanced selector is made in one place.
#pragma once

#include <QString>
#include <optional>

#include "platform/filedialog.h"

namespace platform {

class IFileChooser {
public:
    virtual ~IFileChooser() = default;

    // A file to read. filter is the standard dialog's Qt filter ("GPX Files (*.gpx)"), pattern
    // the advanced selector's ("*.gpx"); which one asks follows the user's setting. title says
    // what is chosen ("Select GPX file..."). Nothing when the user cancels.
    virtual std::optional<QString> ChooseOpenFile(const QString& filter, const QString& pattern,
                                                  const QString& title) = 0;
    // A file to write: always the standard save dialog, whatever the setting.
    virtual std::optional<QString> ChooseSaveFile(const FileDialogRequest& request) = 0;
};

} // namespace platform

// Asking for a file with the advanced file selector (CFileSelectorDlg), with a seam through which
// tests answer it.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace platform {

struct FileSelectorRequest {
    QString pattern; // one wildcard pattern: "*.nmea"
    QString folder;  // where it opens; empty for the data folder
};

// The file chosen (its folder path followed by its name), or nothing after Cancel.
std::optional<QString> ChooseWithFileSelector(QWidget* owner, const FileSelectorRequest& request);

// Tests: the selector goes to the handler instead of the screen.
using FileSelectorHandler = std::function<std::optional<QString>(const FileSelectorRequest&)>;
void SetFileSelectorHandler(FileSelectorHandler handler);

} // namespace platform

// The window's file chooser: the standard open dialog, or the advanced selector when the user
// chose it under "Tools" > "File-Selector" > "Advanced" (the setting AdvancedFileSelector). Files
// to write always go to the standard save dialog. Both start in the data folder.
#pragma once

#include <QSize>

#include "platform/filechooser.h"

class CCommandRouter;
class CRegistryKey;
class QWidget;

class CFrameFileChooser : public platform::IFileChooser {
public:
    // owner: the window the dialogs belong to.
    explicit CFrameFileChooser(QWidget* owner) : m_pOwner(owner) {}

    std::optional<QString> ChooseOpenFile(const QString& filter, const QString& pattern,
                                          const QString& title) override;
    std::optional<QString> ChooseSaveFile(const platform::FileDialogRequest& request) override;

    // "Standard" and "Advanced" of "File-Selector", checked by the setting.
    void RegisterCommands(CCommandRouter& router);
    void ReadSettings(CRegistryKey& key);
    void WriteSettings(CRegistryKey& key) const;

    bool m_bAdvancedFileSelector = false;

private:
    // The available area of the screen the window is on: no dialog is larger.
    QSize ScreenArea() const;

    QWidget* m_pOwner;
};

// The About box: the logo, the product's web address as a button, the version, the credit of the
// third-party material that ships (the world map image).
#pragma once

#include <QDialog>

class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    CAboutDialog(QWidget* parent, const QString& webAddress);

    // The browser could not be started: the box that says so, by cause.
    static QString BrowserFailureText(int shellCode);

private:
    void OpenWebAddress();
    QString m_strWebAddress;
};

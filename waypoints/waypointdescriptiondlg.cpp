/*
 * Lets the user edit a waypoint's description as plain text and hands the result back. The
 * constructor keeps two forms of the text, the whole one and the one cut for display, and fills
 * the box with the second. OK and Cancel only close the dialog and store nothing; the caller then
 * asks Description(), which picks between the whole text and the box's content.
 */
#include "waypoints/waypointdescriptiondlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogparts.h"
#include "platform/shorttext.h"

namespace {

// Far more than anyone types on a handheld, far less than what makes the wrapping layout crawl.
constexpr qsizetype kEditableLength = qsizetype{64} * 1024;

// Enter in the text must not press a button.
QPushButton* SmallButton(const QString& text, QWidget* parent)
{
    QPushButton* button = platform::SmallButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

CWaypointDescriptionDlg::CWaypointDescriptionDlg(const QString& description, QWidget* parent)
    : QDialog(parent), m_strWhole(description), m_strShown(platform::ShownLine(description, kEditableLength))
{
    setObjectName("waypointDescriptionDialog");
    setWindowTitle("Waypoint Description");

    // Kept for the layout's sake; nothing is offered in them.
    auto* type = new QComboBox(this);
    type->setObjectName("type");
    type->setEnabled(false);
    auto* action = new QComboBox(this);
    action->setObjectName("action");
    action->setEnabled(false);
    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(4);
    choices->setVerticalSpacing(2);
    choices->addWidget(new QLabel("Type:", this), 0, 0);
    choices->addWidget(type, 0, 1);
    choices->addWidget(new QLabel("Action:", this), 1, 0);
    choices->addWidget(action, 1, 1);
    choices->setColumnStretch(1, 1);

    m_pText = new QPlainTextEdit(this);
    m_pText->setObjectName("description");
    m_pText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the box instead of typing a tab character, so the buttons can be reached from the
    // keyboard.
    m_pText->setTabChangesFocus(true);
    m_pText->setPlainText(m_strShown);
    auto* label = new QLabel("Waypoint Description", this);
    label->setBuddy(m_pText);

    auto* ok = SmallButton("OK", this);
    ok->setObjectName("ok");
    auto* cancel = SmallButton("Cancel", this);
    cancel->setObjectName("cancel");
    connect(ok, &QPushButton::clicked, this, &CWaypointDescriptionDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CWaypointDescriptionDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(choices);
    layout->addWidget(label);
    layout->addWidget(m_pText, 1);
    layout->addLayout(buttons);

    m_pText->setFocus();
    resize(236, 220);
}

// Compares the text itself, not a modified flag, so typing a letter and deleting it again still
// counts as untouched. If 100,000 characters came in and the box shows a cut form, OK without an
// edit returns all 100,000; with one letter added, the box's text alone is the result.
QString CWaypointDescriptionDlg::Description() const
{
    const QString text = m_pText->toPlainText();
    return text == m_strShown ? m_strWhole : text;
}

/*
 * Builds the dialog's controls in code, fills them from m_rates and writes them back only on Ok.
 * Until then a choice in the profile list or an edit lives in the controls alone. The per-type
 * arrays are indexed by SentenceType, while the rows on screen follow kRows, so loops that care
 * about screen order walk kRows and the others count types.
 */
#include "link/logsettingsdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/messagebox.h"

namespace {

struct Row {
    int type;
    const char* name;
};
// Top to bottom as on the handheld: GGA, RMC, GSV, GSA, VTG.
const std::array<Row, CLogRates::kTypes> kRows = {{
    {ST_GGA, "GGA"},
    {ST_RMC, "RMC"},
    {ST_GSV, "GSV"},
    {ST_GSA, "GSA"},
    {ST_VTG, "VTG"},
}};

// Narrow enough that two of them and their check boxes fit a 240-pixel screen.
QComboBox* RateBox(QWidget* parent, const QStringList& items, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    // Enter in the box must not grow the list with what was typed.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setMaximumWidth(80);
    return box;
}

} // namespace

CLogSettingsDlg::CLogSettingsDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("logSettingsDialog");
    setWindowTitle("LogSettings");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    auto* group = new QGroupBox("Record / Rate", this);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    const QStringList rates = {"1", "2", "4", "8", "16"};
    int line = 0;
    for (const Row& row : kRows) {
        auto* check = new QCheckBox(row.name, group);
        check->setObjectName(QString("record%1").arg(row.name));
        QComboBox* box = RateBox(group, rates, true);
        box->setObjectName(QString("rate%1").arg(row.name));
        // The signal fires only when the check state changes. A new check box starts unchecked
        // beside an enabled rate box, so setting it to unchecked emits nothing; ToControls and
        // ApplyProfile therefore set the enabled state themselves as well.
        connect(check, &QCheckBox::toggled, box, &QWidget::setEnabled);
        grid->addWidget(check, line, 0);
        grid->addWidget(box, line, 1);
        m_record[row.type] = check;
        m_rate[row.type] = box;
        ++line;
    }
    m_pOthers = new QCheckBox("others", group);
    m_pOthers->setObjectName("recordOthers");
    // Kept for its place in the layout; others are recorded all or nothing.
    m_pOthersRate = RateBox(group, {"1", "2", "3", "4", "5", "10", "20", "50", "100"}, false);
    m_pOthersRate->setObjectName("rateOthers");
    m_pOthersRate->setEnabled(false);
    grid->addWidget(m_pOthers, line, 0);
    grid->addWidget(m_pOthersRate, line, 1);
    layout->addWidget(group);

    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(new QLabel("Profile:", this));
    m_pProfile = new QComboBox(this);
    m_pProfile->setObjectName("profile");
    for (const CLogRates::Profile& profile : CLogRates::Profiles()) m_pProfile->addItem(profile.name);
    // The first item added to an empty combo box becomes current, so the selection is cleared
    // here. This happens before the connect below, otherwise adding the items would already run
    // ApplyProfile.
    m_pProfile->setCurrentIndex(-1);
    connect(m_pProfile, &QComboBox::currentIndexChanged, this, &CLogSettingsDlg::ApplyProfile);
    profileRow->addWidget(m_pProfile, 1);
    layout->addLayout(profileRow);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    connect(ok, &QPushButton::clicked, this, &CLogSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CLogSettingsDlg::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The controls must exist by now, as ToControls writes through the pointers set above.
    m_rates.Load();
    ToControls();
}

void CLogSettingsDlg::ToControls()
{
    for (int type = 0; type < CLogRates::kTypes; ++type) {
        const CLogRates::Rule& rule = m_rates.m_rules[type];
        m_record[type]->setChecked(rule.m_bRecord);
        // The text is shown rather than m_nRate: a type that is not recorded has rate 0, yet its
        // box still offers the text it had, for when it is switched on again.
        m_rate[type]->setEditText(QString::fromStdString(rule.m_strRate));
        m_rate[type]->setEnabled(rule.m_bRecord);
    }
    m_pOthers->setChecked(m_rates.m_bLogOthers);
    const QSignalBlocker quiet(m_pProfile);
    // With nothing selected, picking the same profile again after a reopening counts as a change
    // and fills the controls once more.
    m_pProfile->setCurrentIndex(-1);
}

void CLogSettingsDlg::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; refilling then would throw away edits in progress.
    if (!event->spontaneous()) ToControls();
    QDialog::showEvent(event);
}

void CLogSettingsDlg::ApplyProfile(int index)
{
    const auto& profiles = CLogRates::Profiles();
    // Clearing the selection gives index -1, which leaves the controls as they are.
    if (index < 0 || index >= static_cast<int>(profiles.size())) return;
    const CLogRates::Profile& profile = profiles[index];
    for (int type = 0; type < CLogRates::kTypes; ++type) {
        const CLogRates::Profile::Row& row = profile.rows[type];
        m_record[type]->setChecked(row.record);
        if (row.rate) m_rate[type]->setEditText(row.rate);
        m_rate[type]->setEnabled(row.record);
    }
    m_pOthers->setChecked(profile.others);
}

void CLogSettingsDlg::accept()
{
    // A negative rate has no meaning; say so while the user can still mend it.
    for (const Row& row : kRows) {
        // All rows are checked before any value is copied, so a refusal leaves m_rates untouched.
        // The text of an unrecorded type is not looked at, since its rate becomes 0 anyway.
        if (!m_record[row.type]->isChecked()) continue;
        if (CLogRates::IsNegativeRate(m_rate[row.type]->currentText().toStdString())) {
            platform::MessageBox(this, "Rates must be 0 or more.", "LogSettings", platform::MsgButtons::OK,
                                 platform::MsgIcon::Warning);
            m_rate[row.type]->setFocus();
            return;
        }
    }
    for (int type = 0; type < CLogRates::kTypes; ++type) {
        CLogRates::Rule& rule = m_rates.m_rules[type];
        rule.m_bRecord = m_record[type]->isChecked();
        rule.m_strRate = m_rate[type]->currentText().toStdString();
    }
    m_rates.m_bLogOthers = m_pOthers->isChecked();
    // Works from the switches and texts copied just above, so it must follow them and precede
    // Save.
    m_rates.ApplyRateTexts();
    m_rates.Save();
    QDialog::accept();
}

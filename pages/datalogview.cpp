/*
 * Keeps received lines in m_lines, newest first, and mirrors them in a read-only monitor. AddLine
 * only stores the line and starts the refresh timer, so a burst of lines reaches the document as
 * one insertion when Refresh runs. A second, periodic timer cuts the history to the chosen size,
 * so more lines than that may be held between its runs. The controls feed the fields that Shows
 * and HistoryLimit read; AddLine itself takes any line without asking Shows.
 */
#include "pages/datalogview.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "nmea/sentencetype.h"

namespace {
constexpr int kPageWidth = 240;
constexpr int kPageHeight = 268;
constexpr int kMonitorFontPixels = 10;
constexpr int kHistoryChoices = 5;

QCheckBox* MakeCheck(QWidget* parent, const char* text, const char* name)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}
} // namespace

CDataLogView::CDataLogView(QWidget* parent, platform::ITimeSource& time) : QWidget(parent)
{
    setObjectName("dataLogView");
    setWindowTitle("Data");
    setFixedSize(kPageWidth, kPageHeight);

    // Created in tab order: monitor, "Clear", the choice, then the boxes row by row.
    m_pMonitor = new QPlainTextEdit(this);
    m_pMonitor->setObjectName("monitor");
    m_pMonitor->setReadOnly(true);
    m_pMonitor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pMonitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pMonitor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every line is an edit; an undo stack would keep each one for ever.
    m_pMonitor->document()->setUndoRedoEnabled(false);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // A size in pixels does not follow the screen's logical DPI as points would; the page is fixed
    // in pixels too.
    font.setPixelSize(kMonitorFontPixels);
    m_pMonitor->setFont(font);

    m_pClear = new QPushButton("Clear", this);
    m_pClear->setObjectName("clear");
    auto* historyLabel = new QLabel("History Size:", this);
    m_pHistory = new QComboBox(this);
    m_pHistory->setObjectName("history");
    // HistoryLimit works from the index, not the text, so entry n must read 16 << n and the number
    // of entries must equal kHistoryChoices.
    m_pHistory->addItems({"16", "32", "64", "128", "256"});
    historyLabel->setBuddy(m_pHistory);

    m_pCheckGGA = MakeCheck(this, "GGA", "showGGA");
    m_pCheckRMC = MakeCheck(this, "RMC", "showRMC");
    m_pCheckVTG = MakeCheck(this, "VTG", "showVTG");
    m_pCheckGSV = MakeCheck(this, "GSV", "showGSV");
    m_pCheckGSA = MakeCheck(this, "GSA", "showGSA");
    m_pCheckOthers = MakeCheck(this, "others", "showOthers");

    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(m_pClear);
    commandRow->addStretch(1);
    commandRow->addWidget(historyLabel);
    commandRow->addWidget(m_pHistory);

    // A grid, so that the two rows line up column by column.
    auto* boxes = new QGridLayout;
    boxes->setHorizontalSpacing(6);
    boxes->setVerticalSpacing(2);
    boxes->addWidget(m_pCheckGGA, 0, 0);
    boxes->addWidget(m_pCheckRMC, 0, 1);
    boxes->addWidget(m_pCheckVTG, 0, 2);
    boxes->addWidget(m_pCheckGSV, 1, 0);
    boxes->addWidget(m_pCheckGSA, 1, 1);
    boxes->addWidget(m_pCheckOthers, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 7, 7, 7);
    layout->setSpacing(4);
    layout->addWidget(m_pMonitor, 1);
    layout->addLayout(commandRow);
    layout->addLayout(boxes);

    // Fields to controls once; from then on the controls feed the fields.
    m_pHistory->setCurrentIndex(m_nHistory);
    m_pCheckGGA->setChecked(m_bShowGGA);
    m_pCheckRMC->setChecked(m_bShowRMC);
    m_pCheckVTG->setChecked(m_bShowVTG);
    m_pCheckGSV->setChecked(m_bShowGSV);
    m_pCheckGSA->setChecked(m_bShowGSA);
    m_pCheckOthers->setChecked(m_bShowOthers);

    // Connected only after the controls are set: setCurrentIndex can emit currentIndexChanged, and
    // UpdateData would then overwrite the m_bShow fields from boxes not yet filled.
    connect(m_pClear, &QPushButton::clicked, this, &CDataLogView::OnClear);
    connect(m_pHistory, &QComboBox::currentIndexChanged, this, &CDataLogView::UpdateData);
    // clicked comes from the user's action, not from setChecked, so code that sets a box must
    // update its field itself.
    for (QCheckBox* box : {m_pCheckGGA, m_pCheckRMC, m_pCheckVTG, m_pCheckGSV, m_pCheckGSA, m_pCheckOthers})
        connect(box, &QCheckBox::clicked, this, &CDataLogView::UpdateData);

    // The four-second period is part of the behaviour: the real source's timers are precise.
    m_pTrimTimer = time.CreateTimer([this] { TrimHistory(); });
    m_pTrimTimer->Start(std::chrono::milliseconds(kTrimInterval), true);
    // Started by the first line after a refresh.
    m_pRefreshTimer = time.CreateTimer([this] { Refresh(); });
}

CDataLogView::~CDataLogView() = default;

bool CDataLogView::Shows(int sentenceType) const
{
    switch (sentenceType) {
    case ST_GGA: return m_bShowGGA;
    case ST_GSA: return m_bShowGSA;
    case ST_GSV: return m_bShowGSV;
    case ST_RMC: return m_bShowRMC;
    case ST_VTG: return m_bShowVTG;
    default: return m_bShowOthers;
    }
}

// Index 0 to 4 gives 16 to 256: index 2 is 1 << 6 = 64. The clamp also covers the -1 a combo box
// reports with nothing selected, which gives 16.
int CDataLogView::HistoryLimit() const { return 1 << (std::clamp(m_nHistory, 0, kHistoryChoices - 1) + 4); }

// Gives exactly one monitor line, closed by a single line break. A tab inside the text becomes
// <HT>, byte 0x85 becomes <85>, and an inner LF becomes <LF>; Refresh relies on this, as it counts
// one text block per stored line.
QString CDataLogView::DisplayText(std::string_view line)
{
    // The control pictures (U+2400...) would be shorter, but the usual fonts have no glyph for
    // them and show empty boxes; the ASCII names read everywhere.
    static const char* const kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                                  "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                                  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                                  "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    static const char kHex[] = "0123456789ABCDEF";

    // The line's own end closes its monitor line; a CR would only show as a stray glyph.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);

    QString text;
    text.reserve(static_cast<qsizetype>(line.size()) + 1);
    for (const char c : line) {
        // Plain char may be signed: 0xE9 would then be negative, pass the test below 0x20 and
        // index before the start of kControlNames.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            text += u'<';
            text += QLatin1StringView(kControlNames[byte]);
            text += u'>';
        } else if (byte == 0x7F) {
            text += QLatin1StringView("<DEL>");
        } else if (byte >= 0x80 && byte < 0xA0) {
            // Latin-1 has no glyph for these either: their value in hex.
            text += u'<';
            text += QChar(kHex[byte >> 4]);
            text += QChar(kHex[byte & 0x0F]);
            text += u'>';
        } else {
            text += QChar(byte); // Latin-1
        }
    }
    text += u'\n';
    return text;
}

void CDataLogView::AddLine(std::string_view line)
{
    m_lines.push_front(DisplayText(line));
    ++m_nUnshown;
    const auto capacity = static_cast<std::size_t>(Capacity());
    while (m_lines.size() > capacity) m_lines.pop_back();
    // A running timer is left alone. Restarting it for each line would put the refresh off for as
    // long as lines keep coming quickly.
    if (!m_pRefreshTimer->IsActive())
        m_pRefreshTimer->Start(std::chrono::milliseconds(kRefreshInterval), false);
}

void CDataLogView::Refresh()
{
    // TrimHistory also calls this, perhaps with a refresh still pending; that one would find
    // nothing new. Once stopped, the timer can be started again by the next AddLine.
    m_pRefreshTimer->Stop();
    QTextDocument* document = m_pMonitor->document();
    // Lines may have been dropped before they were ever shown: with 20 unshown and a history just
    // cut to 16, only 16 are inserted.
    const std::size_t fresh = std::min(m_nUnshown, m_lines.size());
    m_nUnshown = 0;
    if (fresh > 0) {
        QString text;
        for (std::size_t i = 0; i < fresh; ++i) text += m_lines[i];
        // A new cursor stands at the document's start, and m_lines[0] is the newest line, so the
        // fresh text lands above the older lines in the right order.
        QTextCursor(document).insertText(text);
    }
    // Each line ends in a line break, so the document has one empty block after the last line.
    const auto held = static_cast<int>(m_lines.size());
    // With 16 lines held and 20 in the document there are 21 blocks, more than 17. Removing from
    // the start of block 16 to the end leaves the 16 lines and the empty last block.
    if (document->blockCount() > held + 1) {
        QTextCursor cursor(document);
        cursor.setPosition(document->findBlockByNumber(held).position());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else if (fresh == 0) {
        // Nothing was inserted or cut, so the reader's scroll position and selection stay as they
        // are.
        return;
    }
    ScrollToTop();
}

void CDataLogView::TrimHistory()
{
    const auto limit = static_cast<std::size_t>(HistoryLimit());
    // Cuts from the back, where the oldest lines are. The Refresh that follows removes them from
    // the monitor and also shows waiting lines early.
    if (m_lines.size() > limit) m_lines.resize(limit);
    Refresh();
}

void CDataLogView::OnClear()
{
    // List, count and document are emptied together, since Refresh assumes the document holds the
    // lines of m_lines apart from the unshown ones.
    m_lines.clear();
    m_nUnshown = 0;
    m_pRefreshTimer->Stop();
    QTextCursor cursor(m_pMonitor->document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    ScrollToTop();
}

// Reads every control whichever one changed. A smaller history takes effect at the next
// TrimHistory, not here.
void CDataLogView::UpdateData()
{
    m_nHistory = m_pHistory->currentIndex();
    m_bShowGGA = m_pCheckGGA->isChecked();
    m_bShowGSA = m_pCheckGSA->isChecked();
    m_bShowGSV = m_pCheckGSV->isChecked();
    m_bShowOthers = m_pCheckOthers->isChecked();
    m_bShowRMC = m_pCheckRMC->isChecked();
    m_bShowVTG = m_pCheckVTG->isChecked();
}

void CDataLogView::ScrollToTop()
{
    // Replacing the monitor's cursor with one at position 0 also drops any selection the user had
    // made.
    QTextCursor top(m_pMonitor->document());
    m_pMonitor->setTextCursor(top);
    m_pMonitor->ensureCursorVisible();
    m_pMonitor->horizontalScrollBar()->setValue(0);
}

/*
 * Edits a copy of a waypoint list in a dialog and hands it out through List(), leaving the list it
 * was given alone. CRows owns the copy and is also the table the view draws, so changes go through
 * it and the view hears of them. Choosing a row puts its waypoint into the fields with
 * ShowWaypoint; Add and Update take the fields back with ReadFields, which reports the first bad
 * one and then changes nothing. The description and the unshortened name are held beside the
 * fields, which cannot show them in full.
 */
#include "waypoints/editwaypointsdlg.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "base/numtext.h"
#include "platform/dialogparts.h"
#include "platform/messagebox.h"
#include "platform/shorttext.h"
#include "platform/waitcursor.h"
#include "waypoints/waypointdescriptiondlg.h"

// The working copy and the list's view of it. Texts are made when a row is drawn or measured, never
// for the whole list at once; a deque takes a waypoint at the head and finds a row in constant time.
class CEditWaypointsDlg::CRows : public QAbstractTableModel {
public:
    CRows(const CWaypointList& list, CoordFormat format, QObject* parent)
        : QAbstractTableModel(parent), m_waypoints(list.begin(), list.end()), m_format(format)
    {
    }

    // A valid parent means a question about the children of a row. The answer must be 0, or the
    // tree view would take the flat table for a nested one.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_waypoints.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 2;
    }

    // Answers for display text only; other roles get an empty value and leave the view to its
    // defaults. The row is checked against the present count before the deque is read.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
        const CWaypoint& waypoint = m_waypoints[static_cast<std::size_t>(index.row())];
        // Names come from files of any origin: a megabyte of one would freeze the list.
        if (index.column() == 0) return platform::ShownLine(waypoint.m_strName);
        std::string position;
        waypoint.m_position.Format(position, " : ", m_format);
        return QString::fromStdString(position);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal) return {};
        if (role == Qt::DisplayRole) return section == 0 ? QStringLiteral("Name") : QStringLiteral("Position");
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        return {};
    }

    // Does not check the row, so the caller must. The reference is good until a row is removed:
    // erasing from a deque can invalidate references to its other elements.
    const CWaypoint& At(int row) const { return m_waypoints[static_cast<std::size_t>(row)]; }

    // The change must stand between the begin and end calls, through which the view and its
    // selection shift their rows: a marked row 2 becomes row 3 and still means the same waypoint.
    void AddAtHead(const CWaypoint& waypoint)
    {
        beginInsertRows(QModelIndex(), 0, 0);
        m_waypoints.push_front(waypoint);
        endInsertRows();
    }

    // Overwrites in place, so no row moves and the mark stays. The signal covers both columns,
    // since name and position may each have changed.
    void Replace(int row, const CWaypoint& waypoint)
    {
        m_waypoints[static_cast<std::size_t>(row)] = waypoint;
        emit dataChanged(index(row, 0), index(row, 1));
    }

    // The row must exist. As with adding, the begin and end calls around the erase keep the view's
    // indexes in step with the deque.
    void Remove(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        m_waypoints.erase(m_waypoints.begin() + row);
        endRemoveRows();
    }

    CWaypointList List() const { return CWaypointList(m_waypoints.begin(), m_waypoints.end()); }
    qsizetype Count() const { return static_cast<qsizetype>(m_waypoints.size()); }

private:
    std::deque<CWaypoint> m_waypoints;
    CoordFormat m_format;
};

namespace {

// Enter in a field must not press a button: OK would commit everything at once.
QPushButton* SmallButton(const QString& text, QWidget* parent)
{
    QPushButton* button = platform::SmallButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

// The whole field must be the number (blanks around it aside): "1,5" is refused rather than
// read as 1.
bool Number(const QString& text, double& value)
{
    // The finite check also matters to the radius: not-a-number compares false with everything, so
    // it would pass the later test for values below 0.
    return tervion::ParseWholeDouble(text.trimmed().toStdString(), value) && std::isfinite(value);
}

// A zone text starts with its number, 1 to 60; a band letter may follow.
bool ZoneNumber(const QString& zone)
{
    // isDigit also accepts digits of other scripts, hence the limit to ASCII. "32U" gives 32 and
    // passes; "U32" has no leading digit, and "0" and "61W" are out of range. An overflowing
    // number turns into 0 and is refused too. What follows the digits is not checked here.
    qsizetype digits = 0;
    while (digits < zone.size() && zone[digits].isDigit() && zone[digits].unicode() < 0x80) ++digits;
    if (digits == 0) return false;
    const int number = zone.left(digits).toInt();
    return number >= 1 && number <= 60;
}

} // namespace

// The whole and the shown name start equal, so a name field left untouched gives "NewWayPoint".
// The format is fixed for the life of the dialog and decides which fields are visible and how they
// are read.
CEditWaypointsDlg::CEditWaypointsDlg(const CWaypointList& list, CoordFormat format, QWidget* parent)
    : QDialog(parent),
      m_format(format),
      m_strWholeName(QStringLiteral("NewWayPoint")),
      m_strShownName(QStringLiteral("NewWayPoint"))
{
    setObjectName("editWaypointsDialog");
    setWindowTitle("Edit Waypoints...");
    const bool utm = m_format == CF_UTM;

    m_pName = new QLineEdit(m_strShownName, this);
    m_pName->setObjectName("name");
    auto* nameLabel = new QLabel("Name:", this);
    nameLabel->setBuddy(m_pName);

    // What the two fields hold depends on the format: the upper one is the latitude or the
    // easting, the lower one the longitude or the northing. The object names stay the same in both
    // cases.
    m_pUpper = new QLineEdit("0", this);
    m_pUpper->setObjectName("latitude");
    m_pLower = new QLineEdit("0", this);
    m_pLower->setObjectName("longitude");
    m_pUpperLabel = new QLabel(utm ? "Easting:" : "Latitude:", this);
    m_pUpperLabel->setBuddy(m_pUpper);
    m_pLowerLabel = new QLabel(utm ? "Northing:" : "Longitude:", this);
    m_pLowerLabel->setBuddy(m_pLower);
    m_pNorthSouth = new QComboBox(this);
    m_pNorthSouth->setObjectName("northSouth");
    // The order of the entries carries meaning: ShowPosition chooses 0 or 1 by the sign, and
    // ReadFields passes the index on to ParseText. The East/West box works the same way.
    m_pNorthSouth->addItems({"North", "South"});
    m_pEastWest = new QComboBox(this);
    m_pEastWest->setObjectName("eastWest");
    m_pEastWest->addItems({"East", "West"});

    // In UTM the zone takes the place of the East/West choice.
    m_pZone = new QLineEdit(this);
    m_pZone->setObjectName("zone");
    // Room for two digits and a band letter, as in "60W".
    m_pZone->setMaxLength(3);
    m_pZone->setMaximumWidth(m_pZone->fontMetrics().horizontalAdvance("60W") + 12);
    m_pZoneLabel = new QLabel("Zone:", this);
    m_pZoneLabel->setBuddy(m_pZone);
    auto* zoneBox = new QHBoxLayout;
    zoneBox->setSpacing(4);
    zoneBox->addWidget(m_pZoneLabel);
    zoneBox->addWidget(m_pZone);

    m_pRadius = new QComboBox(this);
    m_pRadius->setObjectName("radius");
    m_pRadius->setEditable(true);
    // Typing "25" must not become 2500 by completion, nor Enter add the text to the choices.
    m_pRadius->setCompleter(nullptr);
    m_pRadius->setInsertPolicy(QComboBox::NoInsert);
    m_pRadius->addItems({"1", "1.5", "2", "5", "10", "100", "1000", "2500", ""});
    m_pRadius->setCurrentText("1.5");
    auto* radiusLabel = new QLabel("Radius:", this);
    radiusLabel->setBuddy(m_pRadius);
    // The radius is in seconds of arc.
    auto* seconds = new QLabel("\"", this);
    auto* description = SmallButton("Description...", this);
    description->setObjectName("descriptionButton");
    // A row of its own across the grid: under the labels' column it would not fit the screen, and
    // the third column stays as narrow as the hemisphere choices, which leaves the number fields
    // room for their digits.
    auto* radiusBox = new QHBoxLayout;
    radiusBox->setSpacing(2);
    radiusBox->addWidget(radiusLabel);
    radiusBox->addSpacing(2);
    radiusBox->addWidget(m_pRadius, 1);
    radiusBox->addWidget(seconds);
    radiusBox->addSpacing(4);
    radiusBox->addWidget(description);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_pName, 0, 1, 1, 2);
    grid->addWidget(m_pUpperLabel, 1, 0);
    grid->addWidget(m_pUpper, 1, 1);
    grid->addWidget(m_pNorthSouth, 1, 2);
    grid->addWidget(m_pLowerLabel, 2, 0);
    grid->addWidget(m_pLower, 2, 1);
    grid->addWidget(m_pEastWest, 2, 2);
    // Shares its cell with the East/West box. That works because the visibility set further down
    // shows one or the other, never both.
    grid->addLayout(zoneBox, 2, 2);
    grid->addLayout(radiusBox, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    auto* add = SmallButton("Add", this);
    add->setObjectName("add");
    m_pUpdate = SmallButton("Update", this);
    m_pUpdate->setObjectName("update");
    m_pRemove = SmallButton("Remove", this);
    m_pRemove->setObjectName("remove");
    auto* rowButtons = new QHBoxLayout;
    rowButtons->setSpacing(4);
    rowButtons->addWidget(add);
    rowButtons->addWidget(m_pUpdate);
    rowButtons->addWidget(m_pRemove);
    rowButtons->addStretch();

    m_pList = new QTreeView(this);
    m_pList->setObjectName("waypointList");
    platform::MakeRowList(*m_pList);
    m_pList->setItemsExpandable(false);
    m_pList->header()->setSectionsMovable(false);
    // A UTM position is wider than the screen: the list scrolls sideways rather than cut it.
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* ok = SmallButton("OK", this);
    ok->setObjectName("ok");
    auto* cancel = SmallButton("Cancel", this);
    cancel->setObjectName("cancel");
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch();
    closeButtons->addWidget(ok);
    closeButtons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(grid);
    layout->addLayout(rowButtons);
    layout->addWidget(m_pList, 1);
    layout->addLayout(closeButtons);

    m_pNorthSouth->setVisible(!utm);
    m_pEastWest->setVisible(!utm);
    m_pZoneLabel->setVisible(utm);
    m_pZone->setVisible(utm);

    {
        CWaitCursor wait;
        // The dialog is the parent, so it deletes the model; the view does not own it.
        m_pRows = new CRows(list, m_format, this);
        m_pList->setModel(m_pRows);
        // Sized to the headers, then to the rows; the view measures a bounded sample of rows, so
        // a long list costs no more than a short one.
        for (int column = 0; column < 2; ++column) m_pList->resizeColumnToContents(column);
    }

    // No row is chosen yet, so Update and Remove have nothing to act on until OnCurrentRowChanged
    // turns them on.
    EnableRowButtons(false);
    connect(add, &QPushButton::clicked, this, &CEditWaypointsDlg::OnAdd);
    connect(m_pUpdate, &QPushButton::clicked, this, &CEditWaypointsDlg::OnUpdate);
    connect(m_pRemove, &QPushButton::clicked, this, &CEditWaypointsDlg::OnRemove);
    connect(description, &QPushButton::clicked, this, &CEditWaypointsDlg::OnDescription);
    connect(ok, &QPushButton::clicked, this, &CEditWaypointsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CEditWaypointsDlg::reject);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would not be to the one in use.
    connect(m_pList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CEditWaypointsDlg::OnCurrentRowChanged);

    m_pName->setFocus();
    // The whole width of the 240-pixel screen.
    resize(236, 300);
}

CEditWaypointsDlg::~CEditWaypointsDlg() = default;

// Builds a new list on each call from the working copy as it stands, without looking at how the
// dialog ended; the caller goes by the dialog's result.
CWaypointList CEditWaypointsDlg::List() const { return m_pRows->List(); }

qsizetype CEditWaypointsDlg::Count() const { return m_pRows->Count(); }

// In UTM the zone text carries what the hemisphere boxes carry otherwise, so those are left alone.
// In the other formats the sign goes into the boxes.
void CEditWaypointsDlg::ShowPosition(const CPosition& position)
{
    if (m_format == CF_UTM) {
        double northing = 0, easting = 0;
        std::string zone;
        position.ToUTM(northing, easting, zone);
        m_pLower->setText(QString::fromStdString(tervion::Format("%.2f", northing)));
        m_pUpper->setText(QString::fromStdString(tervion::Format("%.2f", easting)));
        m_pZone->setText(QString::fromStdString(zone));
        return;
    }
    std::string text;
    position.FormatLongitude(text, m_format, false);
    m_pLower->setText(QString::fromStdString(text));
    // Below 0 is West, index 1: -13.4 selects West, while 0 itself selects East. The latitude
    // follows the same rule with South.
    m_pEastWest->setCurrentIndex(position.m_dLongitude < 0 ? 1 : 0);
    position.FormatLatitude(text, m_format, false);
    m_pUpper->setText(QString::fromStdString(text));
    m_pNorthSouth->setCurrentIndex(position.m_dLatitude < 0 ? 1 : 0);
}

// The second line of the message tells what did not happen. Focus is set after the box has closed,
// and the text is selected so that typing replaces it. An editable combo box is no QLineEdit
// itself, so its inner edit is used.
void CEditWaypointsDlg::Refuse(QWidget* field, const QString& text, const QString& action)
{
    platform::MessageBox(this, text + "\n" + action, "ERROR", platform::MsgButtons::OK, platform::MsgIcon::Error);
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

// Works on a copy and assigns it at the very end, so a refusal leaves the caller's waypoint as it
// was. The copy starts from that waypoint, so parts that have no field here, such as the reserved
// values, survive an update.
bool CEditWaypointsDlg::ReadFields(CWaypoint& waypoint, const QString& action)
{
    CWaypoint read = waypoint;
    const QString name = m_pName->text();
    // The field may hold a shortened form of a long name. If its text is still what was put there,
    // the whole name is kept; otherwise the typed text becomes the name.
    read.m_strName = name == m_strShownName ? m_strWholeName : name;

    if (m_format == CF_UTM) {
        double easting = 0, northing = 0;
        if (!Number(m_pUpper->text(), easting)) {
            Refuse(m_pUpper, "The easting is not a number.", action);
            return false;
        }
        if (!Number(m_pLower->text(), northing)) {
            Refuse(m_pLower, "The northing is not a number.", action);
            return false;
        }
        // The band letter tells the hemisphere; a small one means the same.
        const QString zone = m_pZone->text().trimmed().toUpper();
        if (!ZoneNumber(zone)) {
            Refuse(m_pZone, "The zone must begin with its number, 1 to 60.", action);
            return false;
        }
        CPosition position = read.m_position;
        // FromUTM takes the northing first, although the easting is the upper field. Numbers that
        // parse may still give no usable position, so the result is checked before it is taken
        // over.
        if (!position.FromUTM(northing, easting, zone.toStdString()) || !std::isfinite(position.m_dLatitude) ||
            !std::isfinite(position.m_dLongitude)) {
            Refuse(m_pUpper, "The easting and northing give no position.", action);
            return false;
        }
        read.m_position = position;
    } else {
        // Serves only to test the two texts; the values are thrown away. ParseText below gets the
        // texts themselves and its outcome is not looked at, so bad input has to be stopped here.
        double check = 0;
        if (!Number(m_pUpper->text(), check)) {
            Refuse(m_pUpper, "The latitude is not a number.", action);
            return false;
        }
        if (!Number(m_pLower->text(), check)) {
            Refuse(m_pLower, "The longitude is not a number.", action);
            return false;
        }
        read.m_position.ParseText(m_pLower->text().trimmed().toStdString(), m_pEastWest->currentIndex(),
                                  m_pUpper->text().trimmed().toStdString(), m_pNorthSouth->currentIndex(),
                                  m_format);
    }

    double radius = 0;
    if (!Number(m_pRadius->currentText(), radius)) {
        Refuse(m_pRadius, "The radius is not a number.", action);
        return false;
    }
    // A radius of exactly 0 is accepted.
    if (radius < 0) {
        Refuse(m_pRadius, "The radius is below 0.", action);
        return false;
    }
    read.m_dRadius = radius;
    // Comes from the member that OnDescription and ShowWaypoint fill, as the dialog has no field
    // for it.
    read.m_strDescription = m_strDescription;
    waypoint = read;
    return true;
}

// The fields keep their content, so pressing Add twice adds the waypoint twice. The description
// held by the dialog goes along with it.
void CEditWaypointsDlg::OnAdd()
{
    CWaypoint waypoint;
    if (!ReadFields(waypoint, "Nothing was added.")) return;
    m_pRows->AddAtHead(waypoint);
    // The new position may be wider than those measured before.
    m_pList->resizeColumnToContents(1);
}

// Starts from a copy of the marked waypoint, so ReadFields keeps what the fields do not cover. The
// row is replaced only after the fields have passed.
void CEditWaypointsDlg::OnUpdate()
{
    const int row = MarkedRow();
    if (row < 0) return;
    CWaypoint waypoint = m_pRows->At(row);
    if (!ReadFields(waypoint, "Nothing was changed.")) return;
    m_pRows->Replace(row, waypoint);
}

// The mark moves to the row that takes the removed one's place, or to the new last row. Of three
// rows, removing row 0 marks row 0 again; removing row 2 marks min(2, 1) = 1. When the list
// becomes empty, the fields still hold the removed waypoint, and Add would bring it back.
void CEditWaypointsDlg::OnRemove()
{
    const int row = MarkedRow();
    if (row < 0) return;
    // The view moves its focus while the row goes; the row taking its place is shown below, once.
    m_bRemoving = true;
    m_pRows->Remove(row);
    if (m_pRows->Count() == 0) {
        m_pList->selectionModel()->clear();
        m_bRemoving = false;
        EnableRowButtons(false);
        return;
    }
    const int next = std::min(row, static_cast<int>(m_pRows->Count()) - 1);
    m_pList->selectionModel()->setCurrentIndex(m_pRows->index(next, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Dropped only after the mark is set, so OnCurrentRowChanged ignores that change and the
    // waypoint is shown by the single call below.
    m_bRemoving = false;
    ShowWaypoint(next);
}

// An accepted text changes the dialog's member alone. It reaches a waypoint with the next Add or
// Update, and is lost if another row is chosen first.
void CEditWaypointsDlg::OnDescription()
{
    CWaypointDescriptionDlg dialog(m_strDescription, this);
    if (dialog.exec() == QDialog::Accepted) m_strDescription = dialog.Description();
}

void CEditWaypointsDlg::OnCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // A move between the columns of one row is no new choice, so what was typed in the fields is
    // not overwritten.
    if (m_bRemoving || !current.isValid() || current.row() == previous.row()) return;
    // Focus and choice go together, so that Update and Remove act on the row shown, also when the
    // focus came by the keyboard.
    if (!m_pList->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        m_pList->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EnableRowButtons(true);
    ShowWaypoint(current.row());
}

// Sets the whole and the shown name together, because ReadFields compares the field with the shown
// one to tell whether the user changed it. The row must be valid.
void CEditWaypointsDlg::ShowWaypoint(int row)
{
    const CWaypoint& waypoint = m_pRows->At(row);
    m_strWholeName = waypoint.m_strName;
    m_strShownName = platform::ShownLine(waypoint.m_strName);
    m_pName->setText(m_strShownName);
    // Puts the start of a long name in view; setText would leave the cursor at the end.
    m_pName->setCursorPosition(0);
    ShowPosition(waypoint.m_position);
    m_pRadius->setCurrentText(QString::fromStdString(tervion::Format("%.1lf", waypoint.m_dRadius)));
    m_strDescription = waypoint.m_strDescription;
}

// Goes by the selection, not by the focus, and gives -1 when nothing is selected, so that callers
// can leave without doing anything.
int CEditWaypointsDlg::MarkedRow() const
{
    const QModelIndexList selected = m_pList->selectionModel()->selectedRows();
    if (selected.isEmpty()) return -1;
    const int row = selected.first().row();
    return row >= 0 && row < m_pRows->Count() ? row : -1;
}

// Switched on when a row is chosen and off at the start and once the last row is gone. The
// handlers still ask MarkedRow themselves.
void CEditWaypointsDlg::EnableRowButtons(bool on)
{
    m_pUpdate->setEnabled(on);
    m_pRemove->setEnabled(on);
}

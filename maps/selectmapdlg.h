// "Select Map...": the catalogue as a list of names and whether each is calibrated, where the user
// picks the current map by hand, renames an entry, points it to another image file or removes it.
// It works on a copy; the catalogue changes only with OK.
//
// How the Map page calls it ("Select Map..." and the toolbar's map button):
//
//     CSelectMapDlg dlg(m_catalogue.Maps(), m_fileChooser, this);
//     if (std::optional<CSelectMapDlg::Result> r = dlg.Run()) {
//         if (r->selected >= 0) m_bAutoSelectMap = false; // a map picked by hand stays
//         const bool reload = m_catalogue.Replace(std::move(r->maps), r->selected);
//         ... save the catalogue (report a failure), load the current image when reload, repaint
//     }
//
// Run gives nothing after Cancel. After OK, selected is the row chosen in this run (-1 for none);
// CMapCatalogue::Replace then keeps the current map where it is still among maps (entries carry
// their entry id through the copy), else makes the first entry current, or none.
#pragma once

#include <QDialog>
#include <optional>

#include "maps/mapinfo.h"

namespace platform {
class IFileChooser;
}

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CSelectMapDlg : public QDialog {
    Q_OBJECT
public:
    struct Result {
        CMapList maps;
        int selected = -1;
    };

    // maps: the catalogue, copied. chooser: asks for another image file ("..."); it must outlive
    // the dialog.
    CSelectMapDlg(const CMapList& maps, platform::IFileChooser& chooser, QWidget* parent = nullptr);

    // Modal. The edited copy and the row chosen after OK (or a double tap on a row), nothing after
    // Cancel.
    std::optional<Result> Run();

    // The working copy as edited so far, and the row chosen (-1 for none, or after "Remove").
    const CMapList& Maps() const { return m_maps; }
    int SelectedIndex() const { return m_nSelected; }

private:
    void OnSelectionChanged();
    void OnDoubleTap(QTreeWidgetItem* item);
    void OnBrowse();
    void OnUpdate();
    void OnRemove();
    int MarkedRow() const;
    void EnableRowButtons(bool on);

    CMapList m_maps;
    platform::IFileChooser& m_chooser;
    int m_nSelected = -1;

    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pMapfile = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QPushButton* m_pUpdate = nullptr;
    QPushButton* m_pRemove = nullptr;
    QTreeWidget* m_pList = nullptr;
};

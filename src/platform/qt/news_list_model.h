#pragma once
// The Qt face of a list_view: a table model whose rows are the list's rows and whose
// columns are the list's columns. The list stays the data; the model holds only the icons
// and the colours. A batch of the list (begin/end update) becomes one model reset.
//
// Usage (the list must outlive the model, the model the binding, see news_list_view.h):
//     news_list_model model(list);
//     model.set_icons(load_list_icons(":/icons/"));
//     model.set_row_colors(dark, light);   // even rows dark, odd rows light
//     model.set_font_color(font_color);
//     view->setModel(&model);              // or let news_list_binding do it

#include "platform/list_view.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <cstdint>
#include <map>
#include <optional>

namespace platform::qt {

class news_list_model : public QAbstractTableModel, private list_observer {
    Q_OBJECT

public:
    enum role {
        image_role = Qt::UserRole + 1, // the row's image index (int)
        data_role,                     // the row's data word (qlonglong)
    };
    // The images of a news row; new rows are drawn bold.
    enum news_image {
        not_read = 0,
        read = 1,
        new_item = 2,
        not_read_starred = 3,
        read_starred = 4,
        new_starred = 5
    };

    // Observes `list` until destroyed.
    explicit news_list_model(list_view& list, QObject* parent = nullptr);
    ~news_list_model() override;

    // Icons by image index, shown in the first column.
    void set_icons(std::map<int, QIcon> icons);
    // Backgrounds of the rows with an even index (0, 2, ...) and with an odd index, as
    // red + green*256 + blue*65536 (or a system colour); the view's own until set.
    void set_row_colors(std::int32_t dark, std::int32_t light);
    // The text colour of every row; the view's own until set.
    void set_font_color(std::int32_t color);

    list_view& list() const { return list_; }
    // True while the model announces a change of the list's rows or columns (from before
    // its first signal to after its last), when the views' indexes are in flux.
    bool changing() const { return resetting_ || announcing_; }
    // The row at an index's position, or null when there is none.
    list_item* row_at(const QModelIndex& index) const;
    QModelIndex index_of(const list_item* row, int column = 0) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void update_begun() override;
    void update_ended() override;
    void rows_inserting(size_t first, size_t count) override;
    void rows_inserted(size_t first, size_t count) override;
    void rows_removing(size_t first, size_t count) override;
    void rows_removed(size_t first, size_t count) override;
    void layout_changing() override;
    void layout_changed() override;
    void row_changed(list_item& row, row_change what) override;
    void columns_changing() override;
    void columns_changed() override;
    void column_changed(size_t index) override;

    QVariant text(const list_item& row, int column) const;
    QVariant background(const list_item& row) const;
    void all_rows_changed(const QList<int>& roles);

    list_view& list_;
    std::map<int, QIcon> icons_;
    std::optional<std::int32_t> dark_;
    std::optional<std::int32_t> light_;
    std::optional<std::int32_t> font_color_;
    bool resetting_ = false;
    bool columns_resetting_ = false;
    bool announcing_ = false;
    QModelIndexList layout_before_;
    std::vector<std::pair<list_item*, int>> layout_rows_;
};

// The news list icons, "list-<image>.svg" for the images 0 (not read), 1 (read) and
// 2 (new) in `prefix` (a directory or a resource prefix ending in "/"); missing files
// are left out.
std::map<int, QIcon> load_list_icons(const QString& prefix);

} // namespace platform::qt

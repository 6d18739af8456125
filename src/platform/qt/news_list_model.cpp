#include "platform/qt/news_list_model.h"

#include "platform/qt/qt_color.h"
#include "platform/qt/qt_text.h"

#include <QFile>
#include <QFont>

namespace platform::qt {

news_list_model::news_list_model(list_view& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
    list_.add_observer(this);
}

news_list_model::~news_list_model() {
    // Without this the list would go on notifying a destroyed model.
    list_.remove_observer(this);
}

void news_list_model::set_icons(std::map<int, QIcon> icons) {
    icons_ = std::move(icons);
    all_rows_changed({Qt::DecorationRole});
}

void news_list_model::set_row_colors(std::int32_t dark, std::int32_t light) {
    dark_ = dark;
    light_ = light;
    all_rows_changed({Qt::BackgroundRole});
}

void news_list_model::set_font_color(std::int32_t color) {
    font_color_ = color;
    all_rows_changed({Qt::ForegroundRole});
}

// Redraws the whole table for the given roles; 3 rows and 4 columns give the range (0,0) to (2,3).
// With no rows or no columns the last corner would be at -1, so nothing is sent.
void news_list_model::all_rows_changed(const QList<int>& roles) {
    if (!resetting_ && rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), roles);
}

// An index of another model, or one whose row lies past the end of the list, gives null instead of
// a read out of range.
list_item* news_list_model::row_at(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.row() < 0 ||
        static_cast<size_t>(index.row()) >= list_.size())
        return nullptr;
    return &list_.item(static_cast<size_t>(index.row()));
}

QModelIndex news_list_model::index_of(const list_item* row, int column) const {
    return row ? index(static_cast<int>(row->index()), column) : QModelIndex();
}

int news_list_model::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has rows; answering 0 for a valid parent keeps the table flat.
    return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

int news_list_model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.column_count());
}

Qt::ItemFlags news_list_model::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant news_list_model::data(const QModelIndex& index, int role) const {
    const list_item* row = row_at(index);
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(*row, index.column());
    case Qt::DecorationRole: {
        const auto found = icons_.find(row->image());
        if (index.column() != 0 || found == icons_.end())
            return {};
        return found->second;
    }
    case Qt::FontRole: {
        // Whatever is not read yet stands out, new or left from an earlier download.
        const int image = row->image();
        if (image != new_item && image != not_read && image != new_starred &&
            image != not_read_starred)
            return {};
        QFont font;
        font.setBold(true);
        return font;
    }
    case Qt::BackgroundRole:
        return background(*row);
    case Qt::ForegroundRole:
        return font_color_ ? QVariant(from_window_color(*font_color_)) : QVariant();
    case image_role:
        return row->image();
    case data_role:
        return QVariant::fromValue<qlonglong>(row->data());
    default:
        return {};
    }
}

QVariant news_list_model::text(const list_item& row, int column) const {
    // Sub-items are counted without the caption, so column 3 reads sub_item(2).
    if (column == 0)
        return to_qt(row.caption());
    return to_qt(row.sub_item(static_cast<size_t>(column - 1)));
}

QVariant news_list_model::background(const list_item& row) const {
    // Row 4 has remainder 0 and takes dark_, row 5 takes light_.
    const auto& color = row.index() % 2 == 0 ? dark_ : light_;
    return color ? QVariant(from_window_color(*color)) : QVariant();
}

QVariant news_list_model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        static_cast<size_t>(section) >= list_.column_count())
        return QAbstractTableModel::headerData(section, orientation, role);
    return to_qt(list_.column(static_cast<size_t>(section)).caption);
}

void news_list_model::update_begun() {
    // Set before beginResetModel and cleared after endResetModel, because both emit signals whose
    // receivers must find changing() true.
    resetting_ = true;
    beginResetModel();
}

void news_list_model::update_ended() {
    endResetModel();
    resetting_ = false;
}

void news_list_model::rows_inserting(size_t first, size_t count) {
    if (resetting_)
        return;
    announcing_ = true;
    // Qt wants the last row, not a count: first 5 and count 3 announce rows 5 to 7. The count must
    // therefore be at least 1.
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
}

void news_list_model::rows_inserted(size_t, size_t) {
    if (resetting_)
        return;
    endInsertRows();
    announcing_ = false;
}

void news_list_model::rows_removing(size_t first, size_t count) {
    if (resetting_)
        return;
    announcing_ = true;
    beginRemoveRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
}

void news_list_model::rows_removed(size_t, size_t) {
    if (resetting_)
        return;
    endRemoveRows();
    announcing_ = false;
}

// Persistent indexes (the view's selection and current row among them) are remembered by
// row and given the rows' new positions afterwards.
void news_list_model::layout_changing() {
    if (resetting_)
        return;
    announcing_ = true;
    // Sent before the persistent indexes are collected, since receivers may still create some in
    // answer to it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    layout_before_ = persistentIndexList();
    layout_rows_.clear();
    for (const QModelIndex& index : layout_before_)
        layout_rows_.emplace_back(row_at(index), index.column());
}

void news_list_model::layout_changed() {
    if (resetting_)
        return;
    QModelIndexList after;
    // Built in the order of layout_before_, as Qt pairs the two lists entry by entry. An item that
    // moved from row 2 to row 0 gets row 0 in its old column; a null row gets an invalid index.
    for (const auto& [row, column] : layout_rows_)
        after.push_back(index_of(row, column));
    changePersistentIndexList(layout_before_, after);
    layout_before_.clear();
    layout_rows_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    announcing_ = false;
}

void news_list_model::row_changed(list_item& row, row_change what) {
    if (resetting_ || columnCount() == 0)
        return;
    switch (what) {
    case row_change::caption:
        emit dataChanged(index_of(&row), index_of(&row));
        break;
    case row_change::sub_items:
    case row_change::image: // the font of the whole row follows the image
        emit dataChanged(index_of(&row), index_of(&row, columnCount() - 1));
        break;
    default: // the data word, selection and focus are not drawn by the model
        break;
    }
}

// The list does not say which columns come or go; the views start over.
void news_list_model::columns_changing() {
    if (resetting_)
        return;
    resetting_ = true;
    // Marks the reset as begun here. Inside a batch this point is not reached, so columns_changed
    // leaves the batch's reset open for update_ended to close.
    columns_resetting_ = true;
    beginResetModel();
}

void news_list_model::columns_changed() {
    if (!columns_resetting_)
        return;
    endResetModel();
    columns_resetting_ = false;
    resetting_ = false;
}

void news_list_model::column_changed(size_t index) {
    if (!resetting_)
        emit headerDataChanged(Qt::Horizontal, static_cast<int>(index), static_cast<int>(index));
}

std::map<int, QIcon> load_list_icons(const QString& prefix) {
    std::map<int, QIcon> icons;
    for (const int image : {news_list_model::not_read, news_list_model::read,
                            news_list_model::new_item, news_list_model::not_read_starred,
                            news_list_model::read_starred, news_list_model::new_starred}) {
        const QString path = prefix + QStringLiteral("list-%1.svg").arg(image);
        if (QFile::exists(path))
            icons.emplace(image, QIcon(path));
    }
    return icons;
}

} // namespace platform::qt

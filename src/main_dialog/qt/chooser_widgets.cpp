/*
 * Widgets that keep the full data and derive what shows on demand: the label shortens its stored
 * path at each resize, and the model cuts a row's name out of one text block when asked.
 */
#include "main_dialog/qt/chooser_widgets.h"

#include <QResizeEvent>
#include <algorithm>
#include <limits>
#include <utility>

namespace brenfold {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {
  // Ignored keeps a long path's size hint from widening the chooser.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void PathLabel::SetPath(const QString& path) {
  path_ = path;
  setToolTip(path);
  Elide();
}

void PathLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void PathLabel::Elide() {
  setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, width()));
}

FileNameModel::FileNameModel(QIcon icon, QObject* parent)
    : QAbstractListModel(parent), icon_(std::move(icon)) {}

void FileNameModel::SetNames(const std::vector<std::string>& names) {
  beginResetModel();
  std::size_t bytes = 0;
  for (const std::string& name : names) bytes += name.size();
  // Gives back the last folder's memory before reserving, so a small folder does not keep a huge
  // one's block.
  text_.clear();
  text_.shrink_to_fit();
  text_.reserve(bytes);
  ends_.clear();
  ends_.shrink_to_fit();
  ends_.reserve(names.size());
  for (const std::string& name : names) {
    text_ += name;
    ends_.push_back(text_.size());
  }
  endResetModel();
}

int FileNameModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(std::min<std::size_t>(ends_.size(), std::numeric_limits<int>::max()));
}

QVariant FileNameModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DecorationRole) return icon_;
  if (role != Qt::DisplayRole) return {};
  const auto row = static_cast<std::size_t>(index.row());
  // A name begins where the one before ends: "a.txt" and "bc" give ends 5 and 7, so row 1 is bytes
  // 5 and 6.
  const std::size_t begin = row == 0 ? 0 : ends_[row - 1];
  return QString::fromUtf8(text_.data() + begin, static_cast<qsizetype>(ends_[row] - begin));
}

}  // namespace brenfold

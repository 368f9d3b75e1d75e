// The folder chooser's own widgets: the path above its lists, the folder list and the
// model behind the greyed file list.
#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QLabel>
#include <QString>
#include <QTreeWidget>
#include <cstddef>
#include <string>
#include <vector>

namespace brenfold {

// Shows a long path shortened in the middle, so that both its start and the open folder's
// name stay in sight; the whole path is in the tooltip.
class PathLabel : public QLabel {
 public:
  explicit PathLabel(QWidget* parent);
  void SetPath(const QString& path);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();
  QString path_;
};

// The folder list is a path and its branches, always all open: nothing to fold, so no
// fold marks.
class FolderTree : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
};

// The greyed file list's names. A folder may hold a million files: the names wait in one
// block of UTF-8 and become text only for the rows the list paints, so a name costs its
// bytes and one offset rather than an item and a string of its own.
class FileNameModel : public QAbstractListModel {
 public:
  FileNameModel(QIcon icon, QObject* parent);

  void SetNames(const std::vector<std::string>& names);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QIcon icon_;
  std::string text_;
  std::vector<std::size_t> ends_;  // where each name ends in text_
};

}  // namespace brenfold

// Readable QString values in failure messages.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Prints QString and QStringList values as quoted UTF-8 through overloads that GoogleTest finds by
// argument-dependent lookup, hence Qt's own namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
  *out << '{';
  for (const QString& text : texts) *out << " \"" << text.toStdString() << '"';
  *out << " }";
}
QT_END_NAMESPACE

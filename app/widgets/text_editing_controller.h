#pragma once

#include <QObject>
#include <QString>

namespace velto {

// Holds the text of a field; a screen keeps it to read or set the text.
class TextEditingController : public QObject {
  Q_OBJECT
 public:
  explicit TextEditingController(QString text = {}, QObject* parent = nullptr)
      : QObject(parent), m_text(std::move(text)) {}

  QString text() const { return m_text; }
  void setText(const QString& text) {
    if (text == m_text) {
      return;
    }
    m_text = text;
    Q_EMIT textChanged(m_text);
  }
  void clear() { setText(QString()); }

 Q_SIGNALS:
  void textChanged(const QString& text);

 private:
  QString m_text;
};

}  // namespace velto

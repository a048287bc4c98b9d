#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace velto {

struct AppContext;
class DraftBloc;

// "/drafts": the product drafts of the current branch as tiles; F5 reloads them.
class DraftsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit DraftsScreen(AppContext& context, QWidget* parent = nullptr);
  QWidget* body() const { return m_body; }
  void refresh();

 private:
  void rebuild();
  // After the list was drawn anew with the keyboard on it: back to the control `key` names, else to
  // that kind of control on the tile now at `row`.
  void keepDraftsKeyboard(const QString& key, qsizetype row);

  AppContext& m_context;
  QPointer<DraftBloc> m_drafts;
  QScrollArea* m_scroll = nullptr;
  QWidget* m_body = nullptr;
  // Where the keyboard was on the list when a message took the list's place, and where it waits
  // meanwhile: while it stays there, it goes back to the list when the tiles are back.
  struct HeldKeyboard {
    QString key;
    qsizetype row = -1;
    QPointer<QWidget> holder;
  };
  HeldKeyboard m_held;
};

}  // namespace velto

#pragma once

#include "models/branch_model/branch_model.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velto {

struct AppContext;
class BranchDetailBloc;
class CardButton;

// The sheet on which the user picks the kind of branch to create. It lists the branch types that
// BranchDetailBloc holds (rebuilt on each of its states); a tap closes the sheet and opens the
// creation page for that type.
class BranchTypeBottomSheet : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Select Branch Type");
  static inline const QString kPrompt = QStringLiteral("What kind of branch are you creating today?");
  static inline const QString kNoTypes = QStringLiteral("No branch types available");

  BranchTypeBottomSheet(AppContext& context, QWidget* parent = nullptr);

  // The line under a type's name: its short description, else its description, else a sentence
  // made of its name.
  static QString subtitleOf(const BranchTypeModel& type);
  QList<CardButton*> tiles() const { return m_tiles; }
  bool showsSpinner() const { return m_spinner; }
  QString emptyText() const;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return false; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();
  // The types as tiles, or the words saying there are none.
  QWidget* typesView(const QList<BranchTypeModel>& types);
  void choose(const BranchTypeModel& type);

  AppContext& m_context;
  QPointer<BranchDetailBloc> m_bloc;
  QVBoxLayout* m_list;
  QWidget* m_content = nullptr;
  QList<CardButton*> m_tiles;
  bool m_spinner = false;
};

// Asks BranchDetailBloc for the branch types and countries, then opens the branch-type sheet over
// `from` (not awaited). Used by the branch selection page and the welcome page alike.
void showBranchTypeBottomSheet(AppContext& context, QWidget* from);

}  // namespace velto

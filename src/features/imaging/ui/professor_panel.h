#pragma once
// The reading assistant's panel: the "Diagnostic Professor" header (with a
// down-arrow that closes it when docked at the bottom), the chat and the
// question row.
//
// The chat shows each message of the study state as a bubble: the
// assistant's replies on the left (#0047AB), the doctor's questions on the
// right (light blue), at most 75 % of the screen's width, the text rendered
// from Markdown (MarkdownView: nothing is fetched, links are not opened),
// with the reply's suggestions as chips that ask them. While the first
// reading runs the chat is a spinner over "Analyzing Medical Imagery...";
// while a later turn runs, a "Synthesizing Data..." bubble follows the
// chat. When the number of messages changes, the chat scrolls to its end
// 100 ms later over 300 ms (ease-out), if it is on screen.
//
// The send button is disabled while the assistant answers; Enter in the
// field and the chips still ask (turns may overlap).

#include "core/clock.h"
#include "features/imaging/state/imaging_study_notifier.h"

#include <QPointer>
#include <QTextDocument>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

// A read-only Markdown text that fetches no resource (no image from the
// server or the disk) and opens no link: it has no interaction at all.
class MarkdownView : public QWidget {
  Q_OBJECT
 public:
  explicit MarkdownView(const QString& markdown, QColor text, QColor accent,
                        QWidget* parent = nullptr);

  QTextDocument* document() const { return document_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTextDocument* document_;
  QColor text_;
};

class ProfessorPanel : public QWidget {
  Q_OBJECT
 public:
  // `ask` runs a turn with the doctor's text; the scroll waits on `clock`.
  ProfessorPanel(std::function<void(const QString&)> ask, Clock& clock, QWidget* parent = nullptr);

  // The chat and the input of `state`; bubbles at most `maxBubbleWidth`.
  void render(const ImagingStudyState& state, int maxBubbleWidth);
  // Docked at the bottom: the header's down-arrow shows.
  void setDocked(bool bottom);

  QLineEdit* promptField() const { return prompt_; }
  QToolButton* sendButton() const { return send_; }
  QToolButton* closeButton() const { return close_; }
  QScrollArea* chat() const { return chat_; }

  // sendProfessorPrompt: the field's text without surrounding blanks; when
  // any is left, the field is cleared and the text asked.
  void sendProfessorPrompt();

 Q_SIGNALS:
  // The header's down-arrow was pressed.
  void closeRequested();

 private:
  QWidget* buildProfessorBubble(const ProfessorChatMessage& message, int maxWidth);
  QWidget* buildTypingBubble();
  void scrollToEndSoon();

  std::function<void(const QString&)> ask_;
  Clock& clock_;
  QToolButton* close_;
  QStackedWidget* body_;
  QWidget* analysing_;
  QScrollArea* chat_;
  QWidget* list_;
  QVBoxLayout* listColumn_;
  QLineEdit* prompt_;
  QToolButton* send_;
  ClockTimer* scrollDelay_;
  QPropertyAnimation* scroll_;
  QLabel* title_;
  QLabel* analysingText_;
  std::vector<ProfessorChatMessage> shown_;
  bool shownTyping_ = false;
  int shownWidth_ = -1;
  bool firstRender_ = true;
};

}  // namespace hc

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QCoreApplication>
#include <QThread>
#include <deque>
#include <optional>
#include <vector>

#include "app/Dialogs.h"

namespace velkor::app::testing {

// Answers the file dialog from a queue of prepared answers and records every box,
// together with whether it was shown on the main thread.
class RecordingDialogs final : public Dialogs {
 public:
  struct Box {
    QString title;
    QString text;
    Icon icon = Icon::None;
    bool onMainThread = false;
  };
  struct FileRequest {
    QString directory;
    QString filter;
  };

  void ShowMessage(const QString& title, const QString& text, Icon icon = Icon::None) override {
    boxes.push_back({title, text, icon, QThread::currentThread() == QCoreApplication::instance()->thread()});
  }

  std::optional<QString> ChooseOpenFile(const QString& directory, const QString& filter) override {
    fileRequests.push_back({directory, filter});
    if (fileAnswers.empty()) return std::nullopt;
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    if (answer.isEmpty()) return std::nullopt;
    return answer;
  }

  std::vector<Box> boxes;
  std::vector<FileRequest> fileRequests;
  std::deque<QString> fileAnswers;  // an empty answer: the user cancels
};

}  // namespace velkor::app::testing

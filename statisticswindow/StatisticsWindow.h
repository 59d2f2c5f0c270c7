// SPDX-License-Identifier: MIT
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>

#include "statistics/Snapshot.h"

class QChart;
class QFormLayout;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace velkor::statisticswindow {

// The live window "运行统计": the figures of the current run in labelled rows and a plot
// of the polls per second and the tasks won over the run, read from a snapshot once a
// second while the window is shown. A window of its own, also when given a parent (which
// then only ends it), so that it never changes the main window's layout.
class StatisticsWindow : public QWidget {
  Q_OBJECT

 public:
  using SnapshotProvider = std::function<statistics::Snapshot()>;

  explicit StatisticsWindow(SnapshotProvider provider, QWidget* parent = nullptr);

  // Reads a snapshot now and shows it; the timer calls it once a second.
  void Refresh();
  void ShowSnapshot(const statistics::Snapshot& snapshot);

  // The value label of a figure, by its object name ("polls", "won", ...); null if none.
  [[nodiscard]] QLabel* Figure(const QString& name) const;
  [[nodiscard]] QLineSeries* PollRateSeries() const { return m_pollRate; }
  [[nodiscard]] QLineSeries* WinsSeries() const { return m_wins; }
  [[nodiscard]] const QTimer& RefreshTimer() const { return m_timer; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QLabel* AddFigure(QFormLayout& form, const QString& name, const QString& caption);
  void SetFigure(const QString& name, const QString& text);
  void ShowPlot(const statistics::Snapshot& snapshot);

  SnapshotProvider m_provider;
  QTimer m_timer;
  std::map<QString, QLabel*> m_figures;
  QChart* m_chart = nullptr;
  QLineSeries* m_pollRate = nullptr;
  QLineSeries* m_wins = nullptr;
  QValueAxis* m_timeAxis = nullptr;
  QValueAxis* m_rateAxis = nullptr;
  QValueAxis* m_winsAxis = nullptr;
};

}  // namespace velkor::statisticswindow

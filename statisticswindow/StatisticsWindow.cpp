// SPDX-License-Identifier: MIT
#include "StatisticsWindow.h"

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "statistics/NumberText.h"
#include "statistics/RunPlot.h"
#include "statistics/SummaryLine.h"

namespace velkor::statisticswindow {

namespace {

using statistics::LatencySummary;
using statistics::Rule;
using statistics::RuleIndex;
using statistics::Snapshot;

// The timer's interval; it starts only in showEvent.
constexpr int kRefreshMilliseconds = 1000;
// Shown in place of a figure that has no value yet, such as a median with no durations or pacing
// that is not set.
const QString kNone = QStringLiteral("—");

// Passes the byte length explicitly, so the conversion does not depend on a terminating zero.
QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString Count(std::uint64_t value) { return QString::number(value); }

// A rate with one decimal followed by its unit.
QString Rate(double perSecond) { return Utf8(statistics::FixedText(perSecond, 1)) + QStringLiteral(" 次/秒"); }

QString Milliseconds(std::chrono::microseconds duration) { return Utf8(statistics::MillisecondsText(duration)); }

// With no durations recorded, this shows the dash rather than "0.0毫秒".
QString Median(const LatencySummary& summary) { return summary.count == 0 ? kNone : Milliseconds(summary.median); }

QString P95(const LatencySummary& summary) { return summary.count == 0 ? kNone : Milliseconds(summary.p95); }

// The axis from 0 to its top with a grid line every step, as the plot's plan gives it.
void ShowAxis(QValueAxis& axis, const statistics::PlotAxis& plan) {
  // Dynamic ticks anchored at 0 put a grid line at every multiple of the step. For example, top 30
  // and step 10 give lines at 0, 10, 20 and 30.
  axis.setTickType(QValueAxis::TicksDynamic);
  axis.setTickAnchor(0);
  axis.setTickInterval(plan.step);
  // The range is set on every refresh, so the axis follows each new plan instead of keeping an
  // older top.
  axis.setRange(0, plan.top);
}

// Qt Charts keeps the room of "..." for an axis's labels and gives its title what is left
// of the axis's width, which comes from the widest label: beside labels of one digit the
// title shrinks to dots. Non-breaking spaces on the side away from the plot widen every
// label to the dots' width at least, so the title always keeps its room.
QString LabelFormatKeepingTitle(const QFont& labelsFont, const QString& number, Qt::Alignment side) {
  const QFontMetricsF metrics(labelsFont);
  // missing is how much wider "..." is than a one-digit label. For example, 9 px against 6 px
  // leaves 3 px to fill.
  const double missing = metrics.horizontalAdvance(QStringLiteral("...")) - metrics.horizontalAdvance(QLatin1Char('0'));
  // The width of a space is taken as at least 1 px, so the division below never divides by zero.
  const double space = std::max(1.0, metrics.horizontalAdvance(QChar(0xA0)));
  // Rounds up and adds one more space, with at least one in all. For example, 3 px with 2.5 px
  // spaces gives ceil(1.2) + 1 = 3 spaces.
  const int spaces = std::max(1, static_cast<int>(std::ceil(missing / space)) + 1);
  const QString padding = QStringLiteral("&nbsp;").repeated(spaces);
  // The left axis pads before the number and the right axis after it, so the padding always sits
  // away from the plot.
  return side == Qt::AlignLeft ? padding + number : number + padding;
}

QGroupBox* Group(const QString& title, QFormLayout*& form) {
  auto* box = new QGroupBox(title);
  // The form becomes the box's layout, and it reaches the caller through the reference parameter.
  // The constructor depends on this to fill each group.
  form = new QFormLayout(box);
  form->setLabelAlignment(Qt::AlignLeft);
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  return box;
}

}  // namespace

StatisticsWindow::StatisticsWindow(SnapshotProvider provider, QWidget* parent)
    : QWidget(parent, Qt::Window), m_provider(std::move(provider)) {
  setObjectName(QStringLiteral("statisticsWindow"));
  setWindowTitle(QStringLiteral("运行统计"));

  // Each of these four is filled in by Group below before it is first used.
  QFormLayout* polling = nullptr;
  QFormLayout* tasks = nullptr;
  QFormLayout* accepts = nullptr;
  QFormLayout* timing = nullptr;
  // The four groups sit side by side in one row, in columns 0 to 3.
  auto* figures = new QGridLayout;
  figures->addWidget(Group(QStringLiteral("轮询"), polling), 0, 0);
  figures->addWidget(Group(QStringLiteral("任务"), tasks), 0, 1);
  figures->addWidget(Group(QStringLiteral("接手"), accepts), 0, 2);
  figures->addWidget(Group(QStringLiteral("耗时与节奏"), timing), 0, 3);

  // These names are both the labels' object names and the keys of m_figures. SetFigure uses at(),
  // so every name that ShowSnapshot sets must be added here, or at() throws std::out_of_range.
  AddFigure(*polling, QStringLiteral("runTime"), QStringLiteral("运行时间"));
  AddFigure(*polling, QStringLiteral("polls"), QStringLiteral("轮询次数"));
  AddFigure(*polling, QStringLiteral("rateLast10s"), QStringLiteral("近10秒速率"));
  AddFigure(*polling, QStringLiteral("rateRun"), QStringLiteral("全程速率"));
  AddFigure(*polling, QStringLiteral("throttlePages"), QStringLiteral("限流页"));
  AddFigure(*polling, QStringLiteral("backoff"), QStringLiteral("退避时间"));
  AddFigure(*polling, QStringLiteral("transportFailures"), QStringLiteral("网络失败"));

  AddFigure(*tasks, QStringLiteral("tasksSeen"), QStringLiteral("发现任务"));
  AddFigure(*tasks, QStringLiteral("tasksOffered"), QStringLiteral("待接任务"));
  AddFigure(*tasks, QStringLiteral("tasksJudged"), QStringLiteral("判定次数"));
  AddFigure(*tasks, QStringLiteral("refusedBlacklist"), QStringLiteral("黑名单拒绝"));
  AddFigure(*tasks, QStringLiteral("refusedDailyLimit"), QStringLiteral("日限拒绝"));
  AddFigure(*tasks, QStringLiteral("refusedDepositRange"), QStringLiteral("担保金拒绝"));

  AddFigure(*accepts, QStringLiteral("acceptRequests"), QStringLiteral("接手请求"));
  AddFigure(*accepts, QStringLiteral("won"), QStringLiteral("抢到"));
  AddFigure(*accepts, QStringLiteral("lost"), QStringLiteral("没抢到"));
  AddFigure(*accepts, QStringLiteral("unknown"), QStringLiteral("结果未知"));

  AddFigure(*timing, QStringLiteral("roundTripMedian"), QStringLiteral("列表往返 中位"));
  AddFigure(*timing, QStringLiteral("roundTripP95"), QStringLiteral("列表往返 P95"));
  AddFigure(*timing, QStringLiteral("reactionMedian"), QStringLiteral("反应 中位"));
  AddFigure(*timing, QStringLiteral("reactionP95"), QStringLiteral("反应 P95"));
  AddFigure(*timing, QStringLiteral("pacingGap"), QStringLiteral("节奏间隔"));
  AddFigure(*timing, QStringLiteral("pacingRate"), QStringLiteral("学得速率"));

  // The won count is what the user looks for first.
  QFont wonFont = m_figures[QStringLiteral("won")]->font();
  // AddFigure has already made the font bold, and the bold is kept while the size grows by 1.4.
  // For example, 10 pt becomes 14 pt.
  wonFont.setPointSizeF(wonFont.pointSizeF() * 1.4);
  m_figures[QStringLiteral("won")]->setFont(wonFont);
  m_figures[QStringLiteral("won")]->setStyleSheet(QStringLiteral("color: #c00000;"));

  m_pollRate = new QLineSeries;
  m_pollRate->setName(QStringLiteral("轮询 次/秒"));
  m_pollRate->setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 2));
  m_wins = new QLineSeries;
  m_wins->setName(QStringLiteral("抢到（累计）"));
  m_wins->setPen(QPen(QColor(0xc0, 0x00, 0x00), 2));

  // addSeries gives the chart ownership of both series.
  m_chart = new QChart;
  m_chart->addSeries(m_pollRate);
  m_chart->addSeries(m_wins);
  m_chart->legend()->setAlignment(Qt::AlignBottom);
  m_chart->setMargins(QMargins(4, 4, 4, 4));
  m_timeAxis = new QValueAxis;
  // %g drops trailing zeros, so time labels read 0.5, 1 and 1.5 rather than fixed decimals.
  m_timeAxis->setLabelFormat(QStringLiteral("%g"));
  m_rateAxis = new QValueAxis;
  m_rateAxis->setTitleText(QStringLiteral("次/秒"));
  m_rateAxis->setLabelFormat(LabelFormatKeepingTitle(m_rateAxis->labelsFont(), QStringLiteral("%g"), Qt::AlignLeft));
  m_winsAxis = new QValueAxis;
  m_winsAxis->setTitleText(QStringLiteral("抢到"));
  // The wins axis shows whole numbers only, since wins are counts, and is padded on its right,
  // away from the plot.
  m_winsAxis->setLabelFormat(
      LabelFormatKeepingTitle(m_winsAxis->labelsFont(), QStringLiteral("%.0f"), Qt::AlignRight));
  // Each axis must be on the chart before a series can be attached to it. Both series share the
  // time axis, and each has its own vertical axis.
  m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
  m_chart->addAxis(m_rateAxis, Qt::AlignLeft);
  m_chart->addAxis(m_winsAxis, Qt::AlignRight);
  m_pollRate->attachAxis(m_timeAxis);
  m_pollRate->attachAxis(m_rateAxis);
  m_wins->attachAxis(m_timeAxis);
  m_wins->attachAxis(m_winsAxis);

  auto* chartView = new QChartView(m_chart);
  chartView->setObjectName(QStringLiteral("statisticsPlot"));
  chartView->setRenderHint(QPainter::Antialiasing);
  chartView->setMinimumHeight(260);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(figures);
  // Stretch factor 1 gives the plot all the extra height when the window grows.
  layout->addWidget(chartView, 1);
  resize(900, 640);

  m_timer.setInterval(kRefreshMilliseconds);
  connect(&m_timer, &QTimer::timeout, this, &StatisticsWindow::Refresh);
  // Fills every label and the plot from an empty snapshot, so no figure is blank before the first
  // refresh. This also checks every name that ShowSnapshot uses.
  ShowSnapshot(Snapshot{});
}

QLabel* StatisticsWindow::AddFigure(QFormLayout& form, const QString& name, const QString& caption) {
  auto* value = new QLabel;
  value->setObjectName(name);
  // Numbers are right-aligned so that their digits line up in each form, and they can be selected
  // for copying.
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = value->font();
  bold.setBold(true);
  value->setFont(bold);
  auto* label = new QLabel(caption);
  // The caption is the value's buddy.
  label->setBuddy(value);
  form.addRow(label, value);
  // A name that is already present would be overwritten here, leaving the earlier label out of the
  // map.
  m_figures[name] = value;
  return value;
}

QLabel* StatisticsWindow::Figure(const QString& name) const {
  const auto it = m_figures.find(name);
  // Uses find rather than at, so an unknown name gives null instead of throwing.
  return it == m_figures.end() ? nullptr : it->second;
}

// at() throws for a name that AddFigure never added.
void StatisticsWindow::SetFigure(const QString& name, const QString& text) { m_figures.at(name)->setText(text); }

void StatisticsWindow::Refresh() {
  // Without a provider, the window keeps what it last showed.
  if (m_provider) ShowSnapshot(m_provider());
}

void StatisticsWindow::ShowSnapshot(const Snapshot& s) {
  SetFigure(QStringLiteral("runTime"), Utf8(statistics::ClockText(s.elapsed)));
  SetFigure(QStringLiteral("polls"), Count(s.polls));
  SetFigure(QStringLiteral("rateLast10s"), Rate(s.pollsPerSecondLast10s));
  SetFigure(QStringLiteral("rateRun"), Rate(s.pollsPerSecondRun));
  SetFigure(QStringLiteral("throttlePages"), Count(s.throttlePages));
  SetFigure(QStringLiteral("backoff"),
            Utf8(statistics::FixedText(std::chrono::duration<double>(s.backoff).count(), 1)) + QStringLiteral(" 秒"));
  SetFigure(QStringLiteral("transportFailures"), Count(s.transportFailures));
  SetFigure(QStringLiteral("tasksSeen"), Count(s.tasksSeen));
  SetFigure(QStringLiteral("tasksOffered"), Count(s.tasksOffered));
  SetFigure(QStringLiteral("tasksJudged"), Count(s.tasksJudged));
  SetFigure(QStringLiteral("refusedBlacklist"), Count(s.refused[RuleIndex(Rule::Blacklist)]));
  SetFigure(QStringLiteral("refusedDailyLimit"), Count(s.refused[RuleIndex(Rule::DailyLimit)]));
  SetFigure(QStringLiteral("refusedDepositRange"), Count(s.refused[RuleIndex(Rule::DepositRange)]));
  SetFigure(QStringLiteral("acceptRequests"), Count(s.acceptRequests));
  SetFigure(QStringLiteral("won"), Count(s.won));
  SetFigure(QStringLiteral("lost"), Count(s.lost));
  SetFigure(QStringLiteral("unknown"), Count(s.unknown));
  SetFigure(QStringLiteral("roundTripMedian"), Median(s.roundTrip));
  SetFigure(QStringLiteral("roundTripP95"), P95(s.roundTrip));
  SetFigure(QStringLiteral("reactionMedian"), Median(s.reaction));
  SetFigure(QStringLiteral("reactionP95"), P95(s.reaction));
  // The same rule as the text summary: pacing counts as set when either value is nonzero.
  const bool paced = s.pacingGap.count() != 0 || s.pacingLearnedRate != 0;
  SetFigure(QStringLiteral("pacingGap"), paced ? Milliseconds(s.pacingGap) : kNone);
  SetFigure(QStringLiteral("pacingRate"), paced ? Rate(s.pacingLearnedRate) : kNone);
  ShowPlot(s);
}

void StatisticsWindow::ShowPlot(const Snapshot& s) {
  // PlanRunPlot chooses the points, the time unit, the axis tops and the steps. This method only
  // hands them to the chart.
  const statistics::RunPlot plan = statistics::PlanRunPlot(s);
  // Copies each plan point into a QPointF list in the form that replace takes.
  const auto points = [](const std::vector<statistics::PlotPoint>& from) {
    QList<QPointF> to;
    to.reserve(static_cast<qsizetype>(from.size()));
    for (const statistics::PlotPoint& p : from) to.append({p.x, p.y});
    return to;
  };
  // replace swaps the whole series at once, so each refresh redraws from the snapshot's full
  // series rather than adding to the last one.
  m_pollRate->replace(points(plan.rates));
  m_wins->replace(points(plan.wins));
  // The plan's title is UTF-8, and fromStdString reads it as such.
  m_timeAxis->setTitleText(QString::fromStdString(plan.time.title));
  ShowAxis(*m_timeAxis, plan.time);
  ShowAxis(*m_rateAxis, plan.rate);
  ShowAxis(*m_winsAxis, plan.winsAxis);
}

void StatisticsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Refreshes at once, so a window that is shown does not wait a second with old figures before
  // the timer fires.
  Refresh();
  m_timer.start();
}

void StatisticsWindow::hideEvent(QHideEvent* event) {
  // Stops the timer first, so no snapshots are read or drawn while the window is hidden.
  m_timer.stop();
  QWidget::hideEvent(event);
}

}  // namespace velkor::statisticswindow

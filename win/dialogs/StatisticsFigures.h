// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "statistics/Snapshot.h"

namespace velkor::win {

// The figures of "运行统计" as the Linux window shows them: by name, in four groups.
struct StatisticsFigure {
  std::string_view name;  // the Linux window's object name: "polls", "won", ...
  std::wstring_view caption;
  int group;  // index into kStatisticsGroups
};

inline constexpr std::array<std::wstring_view, 4> kStatisticsGroups{L"轮询", L"任务", L"接手", L"耗时与节奏"};

inline constexpr std::array<StatisticsFigure, 23> kStatisticsFigures{{
    {"runTime", L"运行时间", 0},
    {"polls", L"轮询次数", 0},
    {"rateLast10s", L"近10秒速率", 0},
    {"rateRun", L"全程速率", 0},
    {"throttlePages", L"限流页", 0},
    {"backoff", L"退避时间", 0},
    {"transportFailures", L"网络失败", 0},
    {"tasksSeen", L"发现任务", 1},
    {"tasksOffered", L"待接任务", 1},
    {"tasksJudged", L"判定次数", 1},
    {"refusedBlacklist", L"黑名单拒绝", 1},
    {"refusedDailyLimit", L"日限拒绝", 1},
    {"refusedDepositRange", L"担保金拒绝", 1},
    {"acceptRequests", L"接手请求", 2},
    {"won", L"抢到", 2},
    {"lost", L"没抢到", 2},
    {"unknown", L"结果未知", 2},
    {"roundTripMedian", L"列表往返 中位", 3},
    {"roundTripP95", L"列表往返 P95", 3},
    {"reactionMedian", L"反应 中位", 3},
    {"reactionP95", L"反应 P95", 3},
    {"pacingGap", L"节奏间隔", 3},
    {"pacingRate", L"学得速率", 3},
}};

// The text of each figure of kStatisticsFigures, in its order.
[[nodiscard]] std::array<std::wstring, kStatisticsFigures.size()> FigureTexts(const statistics::Snapshot& snapshot);

}  // namespace velkor::win

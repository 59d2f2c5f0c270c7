// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <memory>
#include <stop_token>
#include <string>

#include "notify/Channel.h"

// libcurl transfers of the channels: an easy handle of their own (never the platform's
// engine, so no cookie of the platform reaches a third party), abortable at once.
namespace velkor::notify {

struct CurlEasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// A fresh easy handle with the options every channel wants: the time-outs, no signals,
// TLS verified (against options.caInfoFile when set), only the given protocols
// ("http,https", "smtp,smtps"), no redirects followed.
[[nodiscard]] CurlEasy NewEasy(const ChannelOptions& options, const char* protocols);

// Sets the URL and the proxy chosen for it (options.proxyFor, else the environment's).
void SetUrlAndProxy(CURL* easy, const std::string& url, const ChannelOptions& options);

struct TransferOutcome {
  CURLcode code = CURLE_OK;
  bool stopped = false;  // stop was requested before the transfer ended
  std::string detail;    // libcurl's own words on a failure (English)
};

// Runs the transfer; a stop request wakes it and abandons it at once.
[[nodiscard]] TransferOutcome PerformStoppable(CURL* easy, std::stop_token stop);

// Whether a failed transfer may go through when tried again later.
[[nodiscard]] bool IsTransient(CURLcode code);

// Chinese words for a libcurl failure, with libcurl's detail in brackets.
[[nodiscard]] std::string DescribeFailure(const TransferOutcome& outcome);

}  // namespace velkor::notify

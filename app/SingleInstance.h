// SPDX-License-Identifier: MIT
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace velkor::app {

// Keeps a second copy of the program from running for the same user: a lock file in
// the user's runtime directory, named after the program's instance name, held for the
// whole run. A lock left by a copy that died is taken over.
class SingleInstance {
 public:
  static QString InstanceName() { return QStringLiteral("Velkor维柯网平台抢任务系统V3.0"); }

  // directory empty: the user's runtime directory.
  explicit SingleInstance(const QString& directory = QString());

  // True when this process now holds the lock; false when another copy runs.
  [[nodiscard]] bool TryAcquire();

  [[nodiscard]] QString lockPath() const { return m_path; }

 private:
  QString m_path;
  std::unique_ptr<QLockFile> m_lock;
};

}  // namespace velkor::app

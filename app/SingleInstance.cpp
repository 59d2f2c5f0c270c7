// SPDX-License-Identifier: MIT
#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace velkor::app {

SingleInstance::SingleInstance(const QString& directory) {
  const QString base =
      directory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : directory;
  m_path = QDir(base).filePath(InstanceName() + QStringLiteral(".lock"));
  m_lock = std::make_unique<QLockFile>(m_path);
  // The lock is held for the whole run: it must never count as stale by age; one whose
  // process has gone is still taken over.
  m_lock->setStaleLockTime(0);
}

bool SingleInstance::TryAcquire() { return m_lock->isLocked() || m_lock->tryLock(0); }

}  // namespace velkor::app

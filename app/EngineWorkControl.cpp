// SPDX-License-Identifier: MIT
#include "EngineWorkControl.h"

#include "grabbing/Engine.h"

namespace velkor::app {

// Each call forwards unchanged to the referenced engine, which must outlive this object;
// IsWorkRunning returns the engine's answer.
void EngineWorkControl::OnStartClicked() { m_engine.OnStartClicked(); }
void EngineWorkControl::RequestStop() { m_engine.RequestStop(); }
bool EngineWorkControl::IsWorkRunning() const { return m_engine.IsWorkRunning(); }
void EngineWorkControl::JoinWork() { m_engine.JoinWork(); }

}  // namespace velkor::app

#include "support/stand_in.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace varn::testing {
namespace {

std::wstring own_folder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) throw std::runtime_error("GetModuleFileNameW failed");
    if (n < path.size()) break;
    path.resize(path.size() * 2);
  }
  std::wstring full(path.data());
  return full.substr(0, full.find_last_of(L"\\/") + 1);
}

HANDLE h(std::uintptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

void pump_messages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

StandIn::StandIn(Part part) {
  // One record per stand-in, also when a test program starts several one after the other: a name
  // still open elsewhere would hand back the old, filled mapping.
  static int started = 0;
  const std::wstring suffix =
      std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++started);
  const std::wstring mapping_name = L"Local\\varnlo-stand-in-record-" + suffix;
  const std::wstring event_name = L"Local\\varnlo-stand-in-changed-" + suffix;
  HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(stand_in::Record), mapping_name.c_str());
  if (mapping == nullptr) throw std::runtime_error("CreateFileMappingW failed");
  mapping_ = reinterpret_cast<std::uintptr_t>(mapping);
  void* view = ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(stand_in::Record));
  if (view == nullptr) throw std::runtime_error("MapViewOfFile failed");
  record_ = static_cast<stand_in::Record*>(view);  // a new mapping is zero-filled
  HANDLE changed = ::CreateEventW(nullptr, FALSE, FALSE, event_name.c_str());
  if (changed == nullptr) throw std::runtime_error("CreateEventW failed");
  changed_ = reinterpret_cast<std::uintptr_t>(changed);

  const std::wstring program = own_folder() + L"varnlo_stand_in_game.exe";
  std::wstring command_line =
      L"\"" + program + L"\" \"" + mapping_name + L"\" \"" + event_name + L"\"";
  if (part == Part::kScene) command_line += L" scene";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
    throw std::runtime_error("cannot start varnlo_stand_in_game.exe");
  }
  ::CloseHandle(info.hThread);
  process_ = reinterpret_cast<std::uintptr_t>(info.hProcess);
  if (!wait_until([&] { return record_->ready.load(std::memory_order_acquire) == 1; }, 30000)) {
    throw std::runtime_error("the stand-in game's window did not come up");
  }
}

StandIn::~StandIn() {
  close();
  if (record_ != nullptr) ::UnmapViewOfFile(record_);
  if (changed_ != 0) ::CloseHandle(h(changed_));
  if (mapping_ != 0) ::CloseHandle(h(mapping_));
}

void StandIn::close() {
  if (process_ == 0) return;
  if (record_->ready.load(std::memory_order_acquire) == 1) {
    ::PostMessageW(reinterpret_cast<HWND>(record_->window), WM_CLOSE, 0, 0);
  }
  if (::WaitForSingleObject(h(process_), 10000) != WAIT_OBJECT_0) {
    ::TerminateProcess(h(process_), 1);
    ::WaitForSingleObject(h(process_), 10000);
  }
  ::CloseHandle(h(process_));
  process_ = 0;
}

Point StandIn::client_point(int x, int y) const {
  return {record_->client_origin[0] + x, record_->client_origin[1] + y};
}

WindowRect StandIn::window_rect() const {
  return {record_->window_rect[0], record_->window_rect[1], record_->window_rect[2],
          record_->window_rect[3]};
}

void StandIn::command(unsigned message, std::uintptr_t wparam) {
  DWORD_PTR result = 0;
  if (::SendMessageTimeoutW(reinterpret_cast<HWND>(record_->window), message, wparam, 0,
                            SMTO_NORMAL, 10000, &result) == 0) {
    throw std::runtime_error("the stand-in game did not answer a command");
  }
}

bool StandIn::wait_until(const std::function<bool()>& done, unsigned timeout_ms) const {
  const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
  HANDLE changed = h(changed_);
  for (;;) {
    pump_messages();
    if (done()) return true;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return false;
    // Woken by the stand-in's record or this thread's messages; a state of the system that
    // signals neither (the foreground window) is looked at again after a short slice.
    const DWORD slice = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10));
    ::MsgWaitForMultipleObjects(1, &changed, FALSE, slice, QS_ALLINPUT);
  }
}

}  // namespace varn::testing

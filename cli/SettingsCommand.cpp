// SPDX-License-Identifier: MIT
#include "SettingsCommand.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <optional>
#include <string_view>
#include <system_error>

#include "cli/PasswordPrompt.h"
#include "cli/ProxySettingCommand.h"
#include "cli/RunDirectoryCheck.h"
#include "cli/SettingKeys.h"
#include "cli/StrictGbk.h"
#include "engine/RunPlaces.h"
#include "settings/ProxySettings.h"
#include "settings/SettingsFile.h"
#include "system/PathText.h"
#include "system/WipeMemory.h"
#include "text/Encoding.h"

namespace velkor::cli {
namespace {

// This name is joined to the run directory by Show, LoadAndAssign and SaveAll, so all three work
// on the same file.
constexpr char kSettingsFileName[] = "Configuration.dll";
constexpr char kNotSaved[] = "配置没有保存。";
constexpr char kUsage[] =
    "用法：velkor-grab settings show | set 键=值... | password [--stdin] [键=值...] | proxy-password [--stdin]\n"
    "详见 velkor-grab settings --help。\n";

struct Assignment {
  // key is the pointer FindSavedSettingKey returned, so two assignments to the same key hold equal
  // pointers, and that is what the duplicate check compares.
  const SettingKey* key = nullptr;
  std::string value;  // UTF-8
};

struct [[nodiscard]] ParsedAssignments {
  std::vector<Assignment> assignments;
  std::string error;  // UTF-8; not empty when the arguments were refused
};

// KEY=VALUE arguments. A password among them is refused at once: it should never have
// been on a command line, and saying so soon is all that can be done.
ParsedAssignments ParseAssignments(const std::vector<std::string>& arguments) {
  ParsedAssignments parsed;
  for (const std::string& argument : arguments) {
    // The argument is split at its first '=' only. So a value may itself contain '=', and an
    // argument starting with '=' gives an empty name that no key matches.
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) {
      parsed.error = "设置要写成 键=值，不能是“" + argument + "”。";
      return parsed;
    }
    const std::string name = argument.substr(0, equals);
    const SettingKey* key = settings::FindSavedSettingKey(name);
    if (key == nullptr) {
      parsed.error = "没有“" + name + "”这个设置项。可以设置的有：" + SettableKeyList() +
                     "（密码用 velkor-grab settings password 设置）。";
      return parsed;
    }
    if (key->kind == SettingKind::Password) {
      parsed.error = PasswordNotOnCommandLine();
      return parsed;
    }
    // The second assignment to a key is refused rather than letting the last one win.
    if (std::any_of(parsed.assignments.begin(), parsed.assignments.end(),
                    [&](const Assignment& a) { return a.key == key; })) {
      parsed.error = "设置项" + name + "给了两次。";
      return parsed;
    }
    parsed.assignments.push_back(Assignment{key, argument.substr(equals + 1)});
  }
  return parsed;
}

// Every refusal writes its reason and then the not-saved line to standard error, and returns the
// same status.
int Refuse(const SettingsCommandContext& context, const std::string& reason) {
  context.err << reason << '\n' << kNotSaved << '\n';
  return kSettingsRefused;
}

int Show(const std::vector<std::string>& arguments, const SettingsCommandContext& context) {
  if (!arguments.empty()) {
    context.err << "velkor-grab settings show 不带参数。\n" << kUsage;
    return kSettingsRefused;
  }
  const std::filesystem::path file = context.runDirectory / kSettingsFileName;
  std::error_code error;
  // The error_code overload keeps a path that cannot be checked from throwing. In that case, as
  // when the file is absent, only the notice is printed and the settings are still loaded and
  // listed.
  if (!std::filesystem::exists(file, error))
    context.err << "还没有配置文件 " << system::PathToUtf8(file) << "，以下都是空值。\n";
  const settings::Settings values = settings::LoadSettings(file, context.passwords);
  for (const SettingKey& key : settings::SavedSettingKeys())
    context.out << key.name << '=' << ShownValue(values, key) << '\n';
  // The proxy setting, which lives outside the "保存配置" section, is listed after all the other keys.
  ShowProxy(context);
  return kSettingsDone;
}

struct [[nodiscard]] Edited {
  settings::Settings values;
  std::string refusal;  // UTF-8; not empty when a value was refused
};

// The settings as the file (and the secret store) hold them, with the assignments made.
Edited LoadAndAssign(const std::vector<Assignment>& assignments, const SettingsCommandContext& context) {
  // The assignments are applied in argument order, and the loop stops at the first refusal. Values
  // set before it stay in edited.values, but callers then refuse without saving.
  Edited edited{settings::LoadSettings(context.runDirectory / kSettingsFileName, context.passwords), {}};
  for (const Assignment& assignment : assignments) {
    edited.refusal = AssignSetting(edited.values, *assignment.key, assignment.value);
    if (!edited.refusal.empty()) break;
  }
  return edited;
}

// Saves all of the settings as "保存配置" does and tells what it did.
int SaveAll(const settings::Settings& values, bool passwordCommand, const SettingsCommandContext& context) {
  const std::filesystem::path file = context.runDirectory / kSettingsFileName;
  const settings::SaveResult result = settings::SaveSettings(file, values, context.passwords);
  for (const settings::MessageBoxText& box : result.messages) {
    // A message box counts as success only when its title equals the saved title; every other box
    // goes to standard error.
    const bool success = box.title == settings::gbk::kSavedTitle;
    (success ? context.out : context.err) << text::GbkToUtf8(box.text) << '\n';
    // The hint to use the password command is printed only for `set`, since the password command
    // is already supplying one.
    if (box.text == settings::gbk::kNoPassword && !passwordCommand) {
      context.err << "请用 velkor-grab settings password 输入密码（可以同时给出其他设置，例如 "
                     "velkor-grab settings password 用户名=... 小号=...）。\n";
    }
  }
  // If the file was not written, the command is refused even after the message boxes have been
  // printed.
  if (!result.written) {
    context.err << kNotSaved << '\n';
    return kSettingsRefused;
  }
  context.out << "配置文件：" << system::PathToUtf8(file) << '\n';
  if (passwordCommand) {
    context.out << (result.passwordInFile
                        ? "没有可用的系统密钥环，密码保存在配置文件Configuration.dll中（只有本用户可读）。\n"
                        : "密码保存在系统密钥环中，配置文件里的“密码”为空。\n");
  }
  return kSettingsDone;
}

// The checks run in this order: argument shape, proxy value, then the run directory. All of them
// come before anything is loaded or written, so one bad value refuses the whole command.
int Set(const std::vector<std::string>& arguments, const SettingsCommandContext& context) {
  if (arguments.empty()) {
    context.err << "velkor-grab settings set 要给出至少一个 键=值。\n" << kUsage;
    return kSettingsRefused;
  }
  // The proxy (section 高级) is saved apart from the keys of "保存配置", after them.
  std::optional<std::string> proxy;
  std::vector<std::string> rest;
  for (const std::string& argument : arguments) {
    // rfind(..., 0) == 0 is a prefix test. Proxy arguments are taken out before ParseAssignments,
    // which looks names up only among the keys of "保存配置" and would refuse them.
    if (argument.rfind(kProxyAssignmentHead, 0) != 0) {
      rest.push_back(argument);
    } else if (proxy) {
      return Refuse(context, "设置项代理给了两次。");
    } else {
      proxy = argument.substr(std::strlen(kProxyAssignmentHead));
    }
  }
  const ParsedAssignments parsed = ParseAssignments(rest);
  if (!parsed.error.empty()) return Refuse(context, parsed.error);
  if (proxy) {
    if (const std::string refusal = ProxyRefusal(*proxy); !refusal.empty()) return Refuse(context, refusal);
  }
  if (const std::string problem = RunDirectoryProblem(context.runDirectory, context.effectiveUser); !problem.empty())
    return Refuse(context, problem);
  int status = kSettingsDone;
  // When only a proxy is given, the settings file's own keys are neither loaded nor saved.
  if (!parsed.assignments.empty()) {
    Edited edited = LoadAndAssign(parsed.assignments, context);
    status = edited.refusal.empty() ? SaveAll(edited.values, false, context) : Refuse(context, edited.refusal);
    // The password loaded from the file or the secret store is wiped on both the saved and the
    // refused path.
    system::WipeString(edited.values.password);
  }
  // The proxy is saved only after the other keys were saved. If its own save then fails, those
  // keys stay saved.
  if (status == kSettingsDone && proxy) status = SetProxy(*proxy, context);
  return status;
}

int Password(const std::vector<std::string>& arguments, const SettingsCommandContext& context) {
  bool fromStdin = false;
  std::vector<std::string> rest;
  for (const std::string& argument : arguments) {
    if (argument == "--stdin") {
      fromStdin = true;
    } else if (argument.rfind("-", 0) == 0) {
      context.err << "velkor-grab settings password 不认识“" << argument << "”。\n" << kUsage;
      return kSettingsRefused;
    } else {
      rest.push_back(argument);
    }
  }
  const ParsedAssignments parsed = ParseAssignments(rest);
  if (!parsed.error.empty()) return Refuse(context, parsed.error);
  if (const std::string problem = RunDirectoryProblem(context.runDirectory, context.effectiveUser); !problem.empty())
    return Refuse(context, problem);
  // The values are checked before the password is asked for, so that a mistyped value
  // does not cost typing it twice.
  Edited edited = LoadAndAssign(parsed.assignments, context);
  // The stored password is wiped at once because it is about to be replaced. Wiping before the
  // refusal check covers both paths.
  system::WipeString(edited.values.password);
  if (!edited.refusal.empty()) return Refuse(context, edited.refusal);

  PasswordReading reading =
      fromStdin ? ReadPasswordFromStream(context.in) : ReadPasswordFromTerminal(context.terminal, context.err);
  if (!reading.password) return Refuse(context, reading.error);
  StrictGbkResult converted = ToGbkStrictly(*reading.password);
  // The UTF-8 copy is wiped whether or not the conversion succeeded.
  system::WipeString(*reading.password);
  // The refusal never quotes the password's characters.
  if (!converted.gbk) return Refuse(context, "密码中有 GBK 编码无法保存的字符（或不是 UTF-8 文本）。");
  edited.values.password = std::move(*converted.gbk);
  const int status = SaveAll(edited.values, true, context);
  // The GBK password is wiped after the save, whatever its status.
  system::WipeString(edited.values.password);
  return status;
}

}  // namespace

bool SettingsHelpAsked(const std::vector<std::string>& arguments) {
  // "help" counts only as the first word, but `--help` and `-h` count anywhere. So `set 用户名=x
  // --help` prints help and saves nothing.
  if (!arguments.empty() && arguments.front() == "help") return true;
  return std::any_of(arguments.begin(), arguments.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; });
}

int RunSettingsCommand(const std::vector<std::string>& arguments, const SettingsCommandContext& context) {
  if (SettingsHelpAsked(arguments)) {
    context.out << SettingsHelpText();
    return kSettingsDone;
  }
  if (arguments.empty()) {
    context.err << kUsage;
    return kSettingsRefused;
  }
  const std::string& command = arguments.front();
  // The subcommand's own arguments are copied without the command word, so each handler sees only
  // what follows it.
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (command == "show") return Show(rest, context);
  if (command == "set") return Set(rest, context);
  if (command == "password") return Password(rest, context);
  if (command == "proxy-password") {
    // The run directory is checked here before ProxyPassword is called, as Set and Password check
    // it for their own saves.
    if (const std::string problem = RunDirectoryProblem(context.runDirectory, context.effectiveUser);
        !problem.empty()) {
      return Refuse(context, problem);
    }
    return ProxyPassword(rest, context);
  }
  context.err << "velkor-grab settings 没有“" << command << "”这个命令。\n" << kUsage;
  return kSettingsRefused;
}

std::string SettingsHelpText() {
  // The keys in lines of at most 80 terminal columns; a Chinese character takes two.
  std::string keys = "  ";
  std::size_t column = 2;
  for (const SettingKey& key : settings::SavedSettingKeys()) {
    // Each byte that is not a continuation byte (10xxxxxx) starts a character: ASCII counts one
    // column, any other character two. For example, "收货区0" is 3 × 2 + 1 = 7 columns.
    std::size_t width = 0;
    for (const char c : key.name) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte & 0xC0) != 0x80) width += byte < 0x80 ? 1 : 2;
    }
    // A key wraps only when it is not first on its line and the separating space plus its width
    // would pass column 80. The first key after the two-column indent never wraps.
    if (column > 2 && column + 1 + width > 80) {
      keys += "\n  ";
      column = 2;
    } else if (column > 2) {
      keys += ' ';
      ++column;
    }
    keys += key.name;
    column += width;
  }
  return "Usage: velkor-grab settings show\n"
         "       velkor-grab settings set KEY=VALUE...\n"
         "       velkor-grab settings password [--stdin] [KEY=VALUE...]\n"
         "       velkor-grab settings proxy-password [--stdin]\n"
         "\n"
         "Shows and saves the settings file Configuration.dll of the run directory (the one\n"
         "velkor-grab runs in, see velkor-grab --help), as the desktop program's \"保存配置\"\n"
         "does: the same checks, the same file (GBK, CR LF lines, replaced at once, readable\n"
         "by its owner only).\n"
         "\n"
         "  show      every setting, one KEY=VALUE a line in the file's order (UTF-8); the\n"
         "            password only as (已保存) or (未设置).\n"
         "  set       changes the settings named and saves them all.\n"
         "  password  asks for the password on the terminal without showing it (twice), or\n"
         "            reads the first line of standard input with --stdin, and saves it: in\n"
         "            the desktop's secret store when one answers, else in Configuration.dll.\n"
         "            KEY=VALUE settings given with it are saved at the same time.\n"
         "  proxy-password\n"
         "            the same for the password of the proxy's user (代理=http://user@host:port).\n"
         "\n"
         "Keys, in the file's order:\n" +
         keys +
         "\n\n"
         "Values are UTF-8; every character must be one GBK can hold. Truth values (收货区0\n"
         "to 收货区3, 自动过滤 to 三天后带字好评): 真 or 假 (also true/false, yes/no, 1/0).\n"
         "店铺: 0 选择店铺, 1 淘宝互动区, 2 拍拍互动区, 3 百度互动区 (the number or the name).\n"
         "密码 never goes on a command line, where other users can read it: use\n"
         "`settings password`.\n"
         "代理 (section [高级], saved on its own, shown only when set): the proxy for the\n"
         "platform and the notifications, http://host:port, socks5://host:port or\n"
         "socks5h://host:port (names resolved by the proxy), with an optional user\n"
         "(http://user@host:port; its password with `settings proxy-password`); it wins\n"
         "over http_proxy, https_proxy and all_proxy. An empty 代理= clears it.\n"
         "\n"
         "A save needs 用户名, 密码 and 小号; without one of them nothing is written. So the\n"
         "first save is the password command with the user name and the taker account:\n"
         "\n"
         "  velkor-grab settings password 用户名=alice 小号=alice_buyer\n"
         "  velkor-grab settings set 店铺=淘宝互动区 担保金大于=1 担保金小于=500 要抢任务数=5 \\\n"
         "      收货区0=真 收货区1=真 马上带字好评=真 自动过滤=真 次数=3\n"
         "\n"
         "Exit status: 0 when shown or saved; 2 when refused or not written, with the reason\n"
         "on standard error (nothing is written then).\n";
}

int SettingsCommandMain(const std::vector<std::string>& arguments) {
  // Help is answered before the run directory is resolved or any secret store is opened.
  if (SettingsHelpAsked(arguments)) {
    std::cout << SettingsHelpText();
    return kSettingsDone;
  }
  // The run directory as the runner finds it, so that both work on the same file.
  const engine::RunPlaces places = engine::ResolveRunPlaces(engine::ProgramDirectory(), settings::ProcessEnvironment());
  // A problem with the run directory is only printed; the command still goes on with
  // places.runDirectory.
  if (!places.problem.empty()) std::cerr << "velkor-grab: " << places.problem << '\n';
  const std::unique_ptr<settings::PasswordStore> passwords = settings::MakeSystemPasswordStore();
  // The proxy store is passed on as a pointer, while the password store is bound as a reference.
  const std::unique_ptr<settings::PasswordStore> proxyPasswords = settings::MakeProxySecretStore();
  const SettingsCommandContext context{.runDirectory = places.runDirectory,
                                       .passwords = *passwords,
                                       .in = std::cin,
                                       .terminal = 0,  // standard input
                                       .out = std::cout,
                                       .err = std::cerr,
                                       .effectiveUser = CurrentUserId(),
                                       .proxyPasswords = proxyPasswords.get()};
  return RunSettingsCommand(arguments, context);
}

}  // namespace velkor::cli

// tests/native_unit/engine/command_list/sftp_password_command_test.cpp: which commands set the
// SFTP password, read as the device reads them, and how logs show them and their output.
#include "engine/command_list/sftp_password_command.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/command_list/password_mask.h"

namespace sweep {
namespace {

constexpr std::string_view kMask = "********";

std::string replaced(std::string text, std::string_view old, std::string_view by) {
  for (std::size_t at = text.find(old); at != std::string::npos;
       at = text.find(old, at + by.size()))
    text.replace(at, old.size(), by);
  return text;
}

TEST(SftpPasswordCommand, PasswordCommandsAsTheDeviceReadsThem) {
  static const struct {
    const char* command;
    const char* shown;  // what is shown before the mask
    const char* password;
  } kCases[] = {
      {"ip sftp password s3cr3t", "ip sftp password ", "s3cr3t"},
      {"ip sftp password ", "ip sftp password ", ""},
      {"ip sftp pass s3cr3t", "ip sftp pass ", "s3cr3t"},
      {"ip sftp p s3cr3t", "ip sftp p ", "s3cr3t"},  // "username" is the only other keyword
      {"IP SFTP PASSWORD s3cr3t", "IP SFTP PASSWORD ", "s3cr3t"},
      {"Ip sFtp PaSsW s3cr3t", "Ip sFtp PaSsW ", "s3cr3t"},
      {"ip  sftp   password s3cr3t", "ip  sftp   password ", "s3cr3t"},
      {"ip\tsftp\tpass\ts3cr3t", "ip\tsftp\tpass\t", "s3cr3t"},
      {" \tip sftp password s3cr3t", " \tip sftp password ", "s3cr3t"},
      // Only one blank belongs to what is shown, as it always did; the device skips the others.
      {"ip sftp password  \ts3cr3t", "ip sftp password ", "s3cr3t"},
      {"ip sftp password s3 cr3t ", "ip sftp password ", "s3 cr3t "},
      {"ip sftp password p\u00e4ssw\u00f6rd", "ip sftp password ", "p\u00e4ssw\u00f6rd"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    const std::string command = c.command;
    const std::string password = c.password;
    std::optional<SftpPasswordCommand> found = sftp_password_command(command);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(command.substr(0, found->shown_up_to), c.shown);
    EXPECT_EQ(found->password, password);
    EXPECT_EQ(shown_command(command), std::string(c.shown) + std::string(kMask));
    std::string echo = command;
    echo.append("\n% echoed ").append(password).append("!");
    const std::string expected = password.empty() ? echo : replaced(echo, password, kMask);
    EXPECT_EQ(shown_output(command, echo), expected);
  }
}

TEST(SftpPasswordCommand, OtherCommandsAreShownAsTheyAre) {
  static const char* const kCommands[] = {
      "ip sftp password",  // nothing to hide
      "ip sftp pass",
      "ip sftp username fu",
      "ip sftp passwords s3cr3t",  // no keyword of the device
      "ip sftp passwordX s3cr3t",
      "ip sftp pasw s3cr3t",  // misspelt: no abbreviation of the keyword
      "ip sftp s3cr3t",
      "ip sftpx password s3cr3t",
      "ipsftp password s3cr3t",
      "i sftp password s3cr3t",
      "ip ftp password s3cr3t",
      "ip sftp password\u00a0s3cr3t",  // a no-break space is no blank to the device
      "show ip sftp password s3cr3t",
      "copy sftp://u:s3cr3t@host/file flash:file",
      "",
  };
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    EXPECT_FALSE(sftp_password_command(command).has_value());
    EXPECT_EQ(shown_command(command), command);
    EXPECT_EQ(shown_output(command, "s3cr3t output"), "s3cr3t output");
  }
}

}  // namespace
}  // namespace sweep

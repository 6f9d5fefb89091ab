#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace core {

// The outcome of an operation a user asked for: success, or one message about what went wrong,
// worded twice (UTF-8 both): in English for the command line and in Greek for the window. A
// failed operation changed nothing.
class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Fail(std::string english, std::string greek) {
    Status s;
    s.failed_ = true;
    s.english_ = std::move(english);
    s.greek_ = std::move(greek);
    return s;
  }
  // The same message in both languages: a path, a number, a system's reason.
  static Status Fail(std::string both) {
    std::string greek = both;
    return Fail(std::move(both), std::move(greek));
  }

  bool ok() const { return !failed_; }
  const std::string& English() const { return english_; }
  const std::string& Greek() const { return greek_; }

  // The message with what it is about in front: "NAME: message".
  Status& Prefix(std::string_view english, std::string_view greek) {
    english_.insert(0, std::string(english) + ": ");
    greek_.insert(0, std::string(greek) + ": ");
    return *this;
  }

 private:
  bool failed_ = false;
  std::string english_;
  std::string greek_;
};

}  // namespace core

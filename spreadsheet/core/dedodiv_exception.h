#pragma once
// Root of every exception the spreadsheet library raises. It carries its
// message as UTF-16 (the library's text) and as UTF-8 for what(), and the
// class name that the workbench shows as "class name: message".

#include <exception>
#include <string>

namespace dedodiv {

using UString = std::u16string;

class EDedoDivException : public std::exception {
 public:
  explicit EDedoDivException(UString message);
  const char* what() const noexcept override { return FMessageUtf8.c_str(); }
  const UString& Message() const noexcept { return FMessage; }
  virtual const char* ClassName() const noexcept { return "EDedoDivException"; }

 private:
  UString FMessage;
  std::string FMessageUtf8;
};

}  // namespace dedodiv

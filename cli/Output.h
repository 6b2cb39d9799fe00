// Writing what the program found: text lines as they come, messages on
// standard error, and the JSON document.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

class CException;

// JSON objects keep their keys in the order the program writes them.
using Json = nlohmann::ordered_json;

// One line on standard output, written at once so a watcher sees progress.
void PrintLine(const std::string& line);
// "kr220diag.exe: <message>" on standard error.
void PrintError(const std::string& message);
// The document on standard output.
void PrintJson(const Json& document);

// A plug-in's text (the system's code page) as UTF-8, which JSON requires.
std::string Utf8(const std::string& text);

// The message of one of our exceptions, without its closing line breaks.
std::string ExceptionLine(const CException* error);

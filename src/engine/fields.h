#pragma once
// Behaviour field values as JSON, both ways.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "content_json.h"
#include "platform/registry.h"

namespace sh::engine {

class ObjectImpl;

/// Turns a reference value ({"ref": id} or {"prefab": file}) into an object;
/// throws std::runtime_error with the problem when it cannot.
using RefResolver = std::function<ObjectImpl*(const nlohmann::json&)>;
using ContentRefResolver = std::function<ObjectImpl*(const ContentJson&)>;

/// Converts a JSON value to a field of the given FieldValue alternative.
/// Throws std::runtime_error naming what is wrong ("expected int, got 1.5").
FieldValue fieldFromJson(const nlohmann::json& v, std::size_t type, const RefResolver& resolve);
/// The same for a value of a content file.
FieldValue fieldFromJson(const ContentJson& v, std::size_t type, const ContentRefResolver& resolve);

/// A field as the scenario runner prints it: references as object names.
nlohmann::json fieldToJson(const FieldValue& v);

/// The JSON kind of a value, for error messages.
std::string jsonKind(const nlohmann::json& v);
std::string jsonKind(const ContentJson& v);

}  // namespace sh::engine

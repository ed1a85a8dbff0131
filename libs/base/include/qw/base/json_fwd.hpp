#pragma once
// The names a header needs to declare a record's JSON description
// (qw/base/json_codec.hpp) without including the codec.
namespace qw::json {

template <class T>
struct Of;
template <class T>
class Record;

}  // namespace qw::json

#pragma once
// The engine's own reading of a call against its declaration: as
// read_declared_params, except that a member its handler checks itself
// (own_check) given a number past its declared range is not refused before
// the handler runs. The handler may refuse it in its own words; when it
// does not, `own_range_fault` is the declaration's refusal, which the engine
// gives in place of the handler's answer (taking back what it did).
// `refusal_id` is the id a refusal names in place of the command's (the
// module word a member declares), or empty.
#include <optional>
#include <string>
#include <string_view>

#include "qw/engine/param_decl.hpp"

namespace qw::engine {

Result<DeclaredParams, std::string> read_declared_params_for_handler(const ParamList& declared,
                                                                     const json::Value& params,
                                                                     std::optional<std::string>& own_range_fault,
                                                                     std::string_view& refusal_id);

// Whether `element`, one element of `list` (a list of records its
// handler's record reader reads, one by one), is a record as `list`'s
// members declare them: an object with each required member and each
// member it gives of its declared type and range, or an array of its
// members' values in order. Names in such a list are looked up only once
// every element is: the reader's refusal of one comes before them.
bool reads_as_declared_record(const ParamDecl& list, const json::Value& element);

}  // namespace qw::engine

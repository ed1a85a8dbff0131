#pragma once
// Registers the bodies of the Properties family's panels with the dock.
#include "qw/desktop/panels/properties/document_section.hpp"

namespace qw::desktop::properties {

struct FamilyServices {
  DialogOpener open_document_setup = nullptr;
};
void install_properties_panels(AppState& state, FamilyServices services);

}  // namespace qw::desktop::properties

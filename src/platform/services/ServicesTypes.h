#pragma once

namespace sq {

// Registers the services' types that scene files and the console can name
// (the enumerations an ad controller's scene fields use).
void RegisterServicesTypes();

}  // namespace sq

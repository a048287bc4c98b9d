#pragma once

namespace velto {

class PosModeService;

// The long-lived services that start-up creates and hands to the root view, which exposes them
// through the providers. The record owns nothing: every service lives until the process ends.
// Each service joins the record as it is built by start-up.
struct InstanceProvider {
  PosModeService& posModeService;
};

}  // namespace velto

#pragma once
// The texts of the plug-in's entries that reach the user's error display, in one place so that
// a translation can replace them. The screen's own texts are in screen/, store/ and capture/.
// Threading: plain functions, usable anywhere.
#include <QString>

namespace cnmdizem::texts {

QString noVariableForText();
QString unknownError();
QString screenObjectNotCreated();

} // namespace cnmdizem::texts

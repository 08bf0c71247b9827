/*
 * Gives the abstract screen its defaulted virtual destructor out of line, in the store library.
 */
#include "store/DistributionScreen.h"

DistributionScreen::~DistributionScreen() = default;

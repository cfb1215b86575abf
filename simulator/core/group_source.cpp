/*
 * Steps through the recording by index, whatever the send time; the empty check also prevents a
 * modulo by zero.
 */
#include "group_source.h"

RdsGroup RecordedGroups::next(int64_t)
{
    if (groups_.empty())
        return RdsGroup{};  // every block lost
    const RdsGroup &group = groups_[position_];
    position_ = (position_ + 1) % groups_.size();
    return group;
}

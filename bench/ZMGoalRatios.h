#pragma once
// Speed goals that compare a project benchmark with the alternative a user
// would pick, run in the same program run. After the runs the program
// prints each pair's ratio (project time ÷ alternative time, medians when
// repeated) beside its goal; pairs with a side that did not run are left out.

// Registers a pair by full benchmark names (as the console prints them, e.g.
// "BM_SceneGraphFrame/1000"); a goal of 0 prints the ratio without one.
// Returns a value only to allow static use.
int ZMRegisterGoalPair(const char *iProject, const char *iAlternative, double iGoal);

#define ZM_GOAL_CONCAT2(a, b) a##b
#define ZM_GOAL_CONCAT(a, b) ZM_GOAL_CONCAT2(a, b)
#define ZM_GOAL_PAIR(project, alternative, goal)                                                             \
    static const int ZM_GOAL_CONCAT(g_GoalPair, __COUNTER__) = ZMRegisterGoalPair(project, alternative, goal)
// A ratio printed beside the goals, with no bound of its own.
#define ZM_RATIO_PAIR(project, alternative) ZM_GOAL_PAIR(project, alternative, 0)

#pragma once

class ProjectEntity;
class WorkEntity;

// The unit price of a work line, for the client or for the executor, with the
// project's discount (`percent`), executor reduction (`percentExec`) and surcharge
// (`boostCoefficient`), all whole percent. Unrounded. An absent price or percentage
// counts as 0. The estimate, its screens, the acts and every writer price works here.
double getWorkPrice(const WorkEntity& work, const ProjectEntity& project, bool isExec);

// The same rule over bare values (a row of works priced by its first member).
double workUnitPrice(double price, double priceExec, double percent, double percentExec, double boost, bool isExec);
